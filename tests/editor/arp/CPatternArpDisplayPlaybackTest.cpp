// What the audio thread plays after a paint drag on the pattern display: a held key through
// arpeggiator 0 starts one voice per painted step, transposed by the rows the display shows.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "ArpDisplayFixtures.h"
#include "platform/gui/window/InputTranslator.h"
#include "source/engine/routing/RouteTable.h"
#include "source/engine/voices/CVoicePool.h"
#include "support/engine/PatternArpeggiatorRig.h"

namespace arpdisplayplaybacktest {

using arpdisplaytest::ArpDisplayInWindow;
using arpdisplaytest::kNoteBox;
using Merra::CPoint;

class ArpDisplayPlayback : public ArpDisplayInWindow {
public:
    CPoint cellInWindow(int32_t step, int32_t octave)
    {
        display->computeLayout();
        CPoint p(std::floor(display->gridRect.left + step * display->stepPitch + display->stepWidth / 2),
                 std::floor(display->gridRect.top + (display->getZeroRow() - octave) * display->rowPitch +
                            display->rowHeight / 2));
        display->localToFrame(p);
        return p;
    }
    void input(gui::RawInput::Type type, CPoint at, uint32_t state, uint32_t button)
    {
        window.send(type, int(std::lround(at.x)), int(std::lround(at.y)), state, button);
    }
    // Keys of the voices oscillator 0 starts over the frames, in start order.
    std::vector<int32_t> renderStarts(int64_t frames) { return arpdisplaytest::renderGeneratorStarts(core(), frames); }
    enginetest::ArpTraceCapture trace;
};

TEST_F(ArpDisplayPlayback, APaintDragPlaysTheStepsAndRowsItDrew)
{
    route_t* route = findRouteEntry(kRouteArpeggiator, engine.presets().oscRouteTable[0]);
    ASSERT_NE(route, nullptr);
    route->index = 0;
    route->flag.on = 1;
    engine.dispatcher().rebuildRoutingTable();
    ASSERT_TRUE(engine.dispatcher().isGeneratorOnArp(0, 0));
    setParameter(Merra::CPatternArpDisplay::kParamPatternLength, 4);

    // From step 0 in the zero row over each step up to step 3 two rows up.
    input(gui::RawInput::kButtonPress, cellInWindow(0, 0), 0, 1);
    input(gui::RawInput::kMotion, cellInWindow(1, 0), gui::kXButton1Mask, 0);
    input(gui::RawInput::kMotion, cellInWindow(2, 1), gui::kXButton1Mask, 0);
    input(gui::RawInput::kMotion, cellInWindow(3, 2), gui::kXButton1Mask, 0);
    input(gui::RawInput::kButtonRelease, cellInWindow(3, 2), gui::kXButton1Mask, 1);
    std::vector<int32_t> shown;
    for (int32_t step = 0; step < 4; ++step) {
        const ArpPatternEvent* e = sequence().findEventAt(0, float(step), true);
        ASSERT_NE(e, nullptr) << "step " << step;
        shown.push_back(e->note);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 0, 12, 24}));

    engine.dispatcher().noteOn(60, 0.8f, 0, 0);
    // 1/16 at 120 BPM: four steps and a half.
    const std::vector<int32_t> keys = renderStarts(int64_t(4.5 * 5512.5));
    ASSERT_EQ(keys.size(), 5u) << "four painted steps and the pattern's second round";
    for (int32_t step = 0; step < 4; ++step)
        EXPECT_EQ(keys[size_t(step)], 60 + shown[size_t(step)]) << "step " << step;
    EXPECT_EQ(keys[4], 60 + shown[0]);
    engine.dispatcher().noteOff(60, 0, 0);
}

}  // namespace arpdisplayplaybacktest
