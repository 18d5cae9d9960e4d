// The mixer fader through the fake window system: where the track puts its dB values, coarse
// and fine drags with the 0 dB detent, the silent bottom, resets, the host's gestures, a
// parameter whose range ends at 0 dB, and what it draws.
#include <gtest/gtest.h>

#include "MixerFixtures.h"
#include "framework/OstraCallback.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "source/editor/GUI_Mixer/CVUSliderCombi.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "support/DisplayCanvas.h"

namespace vuslidertest {

using Merra::CPoint;
using Merra::CRect;
using Merra::CVUSliderCombi;

constexpr int kTop = 50;
constexpr int kBottom = 250;  // a track of 200
constexpr int kColumn = 68;   // inside the handle's column, 60..76
const int32_t kMarks[] = {6, 0, -6, -12, -18, -24, -36, -96};

Merra::CSkinFile::mixerslot_item_t faderItem()
{
    Merra::CSkinFile::mixerslot_item_t item;
    item.vu_pos_left = CRect(20, kTop, 26, kBottom);
    item.vu_pos_right = CRect(28, kTop, 34, kBottom);
    item.slider_pos = CRect(60, 40, 76, 260);
    item.vu_bitmap_path = "editor/mixer/mixer.vu.png";
    item.slider_bitmap_path = "editor/mixer/mixer.fader.png";
    item.slider_zero_offset = 0;
    return item;
}

class FaderInWindow : public testing::Test {
protected:
    // The master volume (a gain 0 to 2), or another parameter of the core.
    void build(int32_t kind = 11, int32_t instance = 0, int32_t index = 0)
    {
        parameter = world.core().getModuleParameter(kind, instance, index);
        ASSERT_NE(parameter, nullptr);
        fader = Merra::createVUSliderCombi(faderItem(), 2, parameter, kMarks, 8, 20, -90.0f, 6.0f);
        world.frame()->addView(fader);
        hostIndex = dynamic_cast<CQuorvelParam*>(parameter)->hostIndex;
    }
    void setGain(double gain)
    {
        parameter->setNormalized(parameter->toNormalized(gain), 4);
        fader->updateFromParameter(parameter);
    }
    double gain() { return mixertest::plainValue(parameter); }

    mixertest::MixerWindow world;
    Ostra::IPluginParameter* parameter = nullptr;
    CVUSliderCombi* fader = nullptr;
    int32_t hostIndex = -1;
};

TEST_F(FaderInWindow, TheTrackIsLinearAboveZeroDecibelsAndAFifthPowerBelow)
{
    build();
    EXPECT_DOUBLE_EQ(fader->yOfDb(0.0f), kTop + 20);
    EXPECT_DOUBLE_EQ(fader->yOfDb(6.0f), kTop);
    EXPECT_DOUBLE_EQ(fader->yOfDb(3.0f), kTop + 10);
    EXPECT_DOUBLE_EQ(fader->yOfDb(-90.0f), kBottom);
    EXPECT_DOUBLE_EQ(fader->yOfDb(-200.0f), kBottom) << "limited to the bottom";
    EXPECT_DOUBLE_EQ(fader->yOfDb(12.0f), kTop) << "limited to the top";
    EXPECT_NEAR(fader->yOfDb(-6.0f), kBottom - 127, 1.0);

    // The handle's centre sits at the y of its gain (zero offset 0 here).
    setGain(1.0);
    const CRect& handle = fader->getHandleRect();
    EXPECT_DOUBLE_EQ((handle.top + handle.bottom) / 2, kTop + 20);
    EXPECT_EQ(handle.left, 60);
    setGain(0.5);
    EXPECT_NEAR((handle.top + handle.bottom) / 2, fader->yOfDb(-6.0206f), 1e-3);

    // Without modulation the translucent handle lies under the handle.
    fader->setLevels(0.0f, 0.0f);
    EXPECT_EQ(fader->getModHandleRect().top, handle.top);
    EXPECT_EQ(fader->getModHandleRect().left, handle.left);
    // A dropped source lands in the handle's column.
    for (const ModDropZone& zone : fader->getZones())
        EXPECT_EQ(zone.rect.top, fader->getSliderRect().top);
    EXPECT_TRUE(fader->isTypeOf("CVUSliderCombi"));
    EXPECT_TRUE(fader->isTypeOf("CModResponderViewTemplate"));
    EXPECT_TRUE(fader->isTypeOf("CControl"));
    EXPECT_STREQ(fader->getClassName(), "CVUSliderCombi");
    Merra::CView* copy = fader->newCopy();
    EXPECT_STREQ(copy->getClassName(), "CVUSliderCombi");
    EXPECT_NE(static_cast<CVUSliderCombi*>(copy)->getLeftBar(), fader->getLeftBar()) << "a copy owns bars of its own";
    copy->forget();

    // The scale: "+6" above 0, "-96" drawn where -90 sits.
    ASSERT_EQ(fader->getMarkCount(), 8);
    EXPECT_STREQ(fader->getMark(0).text, "+6");
    EXPECT_STREQ(fader->getMark(1).text, "0");
    EXPECT_STREQ(fader->getMark(7).text, "-96");
    EXPECT_DOUBLE_EQ(fader->yOfDb(float(fader->getMark(7).db)), kBottom);
}

TEST_F(FaderInWindow, CoarseDragsSnapToZeroDecibelsNearItAndFineDragsDoNot)
{
    build();
    struct Row {
        const char* name;
        int h;           // pixels below the track's top where the drag ends
        uint32_t shift;  // held from the press on
        double expected;
    };
    const Row rows[] = {
        {"0.989: snapped to 1", 21, 0, 1.0},
        {"0.977: snapped to 1", 22, 0, 1.0},
        {"1.035: kept", 19, 0, mixertest::gainAtHeight(19, 200, 20)},
        {"0.955: kept", 24, 0, mixertest::gainAtHeight(24, 200, 20)},
        {"0.977 with shift: kept", 22, gui::kXShiftMask, mixertest::gainAtHeight(22, 200, 20)},
        {"the top: +6 dB", -30, 0, mixertest::gainAtHeight(0, 200, 20)},
        {"the bottom: silence, not -90 dB", 200, 0, 0.0},
        {"below the bottom", 260, 0, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setGain(0.0);  // the handle lies at the bottom, away from the presses
        world.drag({CPoint(kColumn, kTop + 150), CPoint(kColumn, kTop + row.h)}, row.shift);
        if (row.shift) {
            // A shift drag from its press moves a tenth: press where the value should land.
            setGain(0.0);
            world.drag({CPoint(kColumn, kTop + row.h), CPoint(kColumn, kTop + row.h)}, row.shift);
        }
        EXPECT_NEAR(gain(), row.expected, 1e-4);
        EXPECT_FALSE(fader->isDragging());
    }
}

TEST_F(FaderInWindow, PressingShiftDuringADragReanchorsAndMovesATenth)
{
    build();
    setGain(0.0);
    world.press(kColumn, kTop + 100);
    world.move(kColumn, kTop + 100, gui::kXButton1Mask);
    const double before = gain();
    EXPECT_NEAR(before, mixertest::gainAtHeight(100, 200, 20), 1e-4);
    world.move(kColumn, kTop + 100, gui::kXButton1Mask | gui::kXShiftMask);
    EXPECT_NEAR(gain(), before, 1e-6) << "no jump when shift goes down";
    world.move(kColumn, kTop + 50, gui::kXButton1Mask | gui::kXShiftMask);
    EXPECT_NEAR(gain(), mixertest::gainAtHeight(95, 200, 20), 1e-4) << "50 pixels count as 5";
    world.release(kColumn, kTop + 50, 1, gui::kXButton1Mask | gui::kXShiftMask);
}

TEST_F(FaderInWindow, ADoubleClickOrAMiddleClickOnTheHandleRestoresTheDefault)
{
    build();
    EXPECT_NEAR(parameter->fromNormalized(parameter->getDefaultNormalized()), 1.0, 1e-6);
    setGain(0.25);
    world.doubleClick(kColumn, kTop + 120);
    EXPECT_NEAR(gain(), 1.0, 1e-6);
    setGain(0.25);
    world.doubleClick(30, kTop + 10);
    EXPECT_NEAR(gain(), 1.0, 1e-6) << "anywhere on the fader";

    setGain(0.25);
    const CRect handle = fader->getHandleRect();
    const int cy = int((handle.top + handle.bottom) / 2);
    world.press(int(handle.left) + 2, cy, 2);
    world.release(int(handle.left) + 2, cy, 2, gui::kXButton2Mask);
    EXPECT_NEAR(gain(), 1.0, 1e-6) << "middle button on the handle";
    setGain(0.25);
    world.press(kColumn, kTop + 10, 2);
    world.release(kColumn, kTop + 10, 2, gui::kXButton2Mask);
    EXPECT_NEAR(gain(), 0.25, 1e-6) << "middle button away from the handle";

    // Outside the handle's column a single click does nothing.
    world.drag({CPoint(30, kTop + 10), CPoint(30, kTop + 5)});
    EXPECT_NEAR(gain(), 0.25, 1e-6);
}

TEST_F(FaderInWindow, TheHostSeesBeginAutomateAndEndAroundADrag)
{
    build();
    setGain(0.0);
    world.host.calls.clear();
    world.drag({CPoint(kColumn, kTop + 150), CPoint(kColumn, kTop + 120), CPoint(kColumn, kTop + 60)});
    const std::vector<std::string> gestures = world.hostGestures(hostIndex);
    ASSERT_GE(gestures.size(), 3u);
    EXPECT_EQ(gestures.front(), "beginEdit");
    EXPECT_EQ(gestures.back(), "endEdit");
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "beginEdit"), 1);
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "endEdit"), 1);
    EXPECT_GE(std::count(gestures.begin(), gestures.end(), "automate"), 1);
    float automated = -1.0f;
    for (const auto& call : world.host.calls)
        if (call.index == hostIndex && call.kind == "automate")
            automated = call.value;
    EXPECT_NEAR(automated, parameter->getNormalized(), 1e-6) << "the last automation is the value set";
}

TEST_F(FaderInWindow, ADrumSlotFaderStopsAtZeroDecibels)
{
    build(4, 0, 1);  // slot 1's volume, 0 to 1
    setGain(0.0);
    world.drag({CPoint(kColumn, kTop + 150), CPoint(kColumn, kTop + 2)});
    EXPECT_NEAR(gain(), 1.0, 1e-6);
    const CRect& handle = fader->getHandleRect();
    EXPECT_DOUBLE_EQ((handle.top + handle.bottom) / 2, kTop + 20) << "the handle shows 0 dB";
}

// The fader's picture: both meters lit to the level, the scale figures, the handle.
TEST_F(FaderInWindow, DrawsBothMetersTheScaleAndTheHandle)
{
    build();
    setGain(1.0);
    fader->setScaleColor(Merra::CColor(255, 255, 255, 255));
    fader->setLevels(0.5f, 0.0f);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 100, 280);
    canvas->paint(Merra::CColor(0, 0, 0, 255));
    fader->draw(canvas->context());
    canvas->finish();
    mixertest::writeCanvasPng(*canvas, "fader");
    // -6 dB lights the left meter up to about y 123 (the meters share the track's mapping).
    auto lit = [&](int x, int y) {
        const Merra::CColor c = canvas->at(x, y);
        return c.red + c.green + c.blue > 150;
    };
    const int level = int(std::lround(fader->yOfDb(-6.0206f)));
    EXPECT_TRUE(lit(23, level + 6) || lit(23, level + 7)) << "inside the left run";
    EXPECT_FALSE(lit(23, level - 10)) << "above the run";
    EXPECT_FALSE(lit(31, kBottom - 20) && lit(31, kBottom - 21)) << "the right meter is silent";
    int scaleInk = 0;
    for (int x = 34; x < 59; ++x)
        for (int y = kTop + 15; y < kTop + 25; ++y)
            scaleInk += lit(x, y);
    EXPECT_GT(scaleInk, 3) << "the \"0\" mark beside the meters";
    EXPECT_TRUE(lit(68, kTop + 22)) << "the handle at 0 dB";
    EXPECT_FALSE(lit(68, kTop + 100)) << "the column is empty elsewhere";
}

}  // namespace vuslidertest
