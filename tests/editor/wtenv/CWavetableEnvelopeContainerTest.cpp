// The wavetable envelope page: the split between the point editor and the step view sliding
// over 200 ms of a test clock when the "EDITOR" menu changes the rows, rects that stay ordered
// when the rows need the whole height, the linked sequencer controls, the option bar's bindings,
// the markers of the newest or the display voice, and preset changes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "WavetableEnvelopeFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "support/engine/MidiRecords.h"

namespace {

using Merra::CPoint;
using Merra::CRect;
using wtenvtest::pageTicks;
using wtenvtest::WavetableEnvelopePage;

class WavetableEnvelopeContainer : public WavetableEnvelopePage {
public:
    // The upper edge of the option bar in the page's own coordinates, which is also where the step
    // view has to end.
    double barTop() const { return page->getViewSize().getHeight() - Merra::CWavetableEnvelopeContainer::kBarHeight; }
    // Equal edges pass, so an empty rect still counts as ordered; only an inverted one fails.
    static bool ordered(const CRect& r) { return r.top <= r.bottom && r.left <= r.right; }
    void chooseEditor(const char* entry) { chooseEntry(page->getEditorMenu(), entry); }
    // Plays a note on the page's oscillator for a few blocks.
    void playNote(uint8_t key, int32_t blocks)
    {
        // 0x90 is a MIDI note-on, here with velocity 100. No note-off follows, so the key stays
        // held while the blocks are rendered.
        Ostra::MidiList notes({enginetest::midi(0, 0x90, key, 100)});
        core().processMidi(notes);
        for (int32_t b = 0; b < blocks; ++b)
            host.process(core(), 256);
    }

    enginetest::HostBlocks host{256};
};

TEST_F(WavetableEnvelopeContainer, TheSplitSlidesOpenOverTwoHundredMillisecondsAndBack)
{
    const double a = barTop();
    const double two = 2.0 * page->getPatternHeight();
    // The rows must be clearly taller than the 1.5 pixel tolerance used below, or the closed, half
    // open and open heights could not be told apart.
    ASSERT_GT(page->getPatternHeight(), 20);
    chooseEditor("ENV");
    settle();
    EXPECT_EQ(page->getVisibleRows(), 0);
    EXPECT_FALSE(steps()->isVisible());
    EXPECT_FALSE(seq()->sequencerOn);

    chooseEditor("ENV + SQ + MOD");
    EXPECT_TRUE(seq()->sequencerOn);
    EXPECT_TRUE(seq()->strengthEnvOn);
    EXPECT_EQ(page->getVisibleRows(), 2);
    // The heights the editor gives up at each time. With a pattern height of 30 they are 1, 31 and
    // 61: a closed step view keeps one pixel, and half the time gives half the way.
    const struct {
        uint32_t ms;
        double stepHeight;
    } rows[] = {{0, 1.0}, {100, (1.0 + two + 1.0) / 2.0}, {200, two + 1.0}};
    const uint32_t start = pageTicks;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ms);
        // The clock is set from the fixed start and not advanced step by step, so each row sees
        // exactly its own elapsed time. layoutStep() then places the views for that moment.
        pageTicks = start + row.ms;
        page->layoutStep();
        const CRect editorRect = shape()->getViewSize();
        const CRect stepRect = steps()->getViewSize();
        // The step view overlaps the editor's last row by one pixel.
        EXPECT_NEAR(stepRect.getHeight(), row.stepHeight + 1.0, 1.5);
        EXPECT_NEAR(editorRect.getHeight(), a - row.stepHeight, 1.5) << "the editor shrinks by as much";
        EXPECT_EQ(stepRect.top, editorRect.bottom - 1.0);
        EXPECT_EQ(stepRect.bottom, a);
        // At 0 ms the step view has its closed height and is still hidden; it shows once the slide
        // has moved on.
        EXPECT_EQ(steps()->isVisible(), row.ms > 0);
    }
    // The end of the slide is checked one millisecond past its 200 ms.
    pageTicks = start + 201;
    page->layoutStep();
    EXPECT_FALSE(page->isLayoutRunning());

    chooseEditor("ENV");
    // The clock has not moved since the menu choice, so this value is the start of the slide back.
    const uint32_t back = pageTicks;
    pageTicks = back + 100;
    page->layoutStep();
    EXPECT_TRUE(steps()->isVisible()) << "half way back";
    pageTicks = back + 200;
    page->layoutStep();
    EXPECT_FALSE(steps()->isVisible()) << "hidden at one pixel";
    // The closed step view still takes one pixel, so the editor ends one short of the bar's top.
    EXPECT_NEAR(shape()->getViewSize().getHeight(), a - 1.0, 0.5);
}

TEST_F(WavetableEnvelopeContainer, RectsStayOrderedWhenTheRowsNeedTheWholeHeight)
{
    // Two pattern rows do not fit above the bar of a page 100 pixels high.
    auto* small = new Merra::CWavetableEnvelopeContainer(CRect(20, 20, 620, 120), frame.get(), &core(), kOsc);
    frame->addView(small);
    settle();
    // The squeeze depends on both rows being open, so the test stops here if the new page starts
    // with fewer.
    ASSERT_EQ(small->getVisibleRows(), 2);
    const double a = 100.0 - Merra::CWavetableEnvelopeContainer::kBarHeight;
    const CRect editorRect = small->getShapeEditor()->getViewSize();
    const CRect stepRect = small->getStepView()->getViewSize();
    EXPECT_TRUE(ordered(editorRect));
    EXPECT_TRUE(ordered(stepRect));
    EXPECT_LE(editorRect.getHeight(), 1.0) << "the editor gets nothing";
    EXPECT_GE(stepRect.getHeight(), a) << "the step view takes all above the bar";
    EXPECT_TRUE(ordered(small->getStepView()->getStepRow()));
    EXPECT_TRUE(ordered(small->getStepView()->getModulationRow()));
    // No pixels are checked; the drawing code just has to get through with the squeezed rects.
    drawView(small);
    // The extra page is taken out again, after the last use of its views.
    frame->removeView(small, true);
}

TEST_F(WavetableEnvelopeContainer, TheLinkedControlsFollowTheEnvelopeAndTheEditorMenu)
{
    auto* menu = new Merra::CView(CRect(0, 0, 40, 16));
    auto* dial = new Merra::CView(CRect(50, 0, 90, 40));
    frame->addView(menu);
    frame->addView(dial);
    // Plain views are enough here because the test reads nothing but their enabled state.
    // setOscillator() comes after the linking, and the state is checked after that refresh.
    page->setLinkedControls(menu, dial);
    page->setOscillator(kOsc);
    EXPECT_TRUE(menu->getEnabled());
    EXPECT_TRUE(dial->getEnabled());

    chooseEditor("ENV");
    EXPECT_FALSE(menu->getEnabled());
    EXPECT_FALSE(dial->getEnabled());
    chooseEditor("ENV + SQ");
    EXPECT_TRUE(menu->getEnabled());
    EXPECT_EQ(page->getVisibleRows(), 1);
    // One visible row means the steps alone; the modulation row's flag must be off.
    EXPECT_FALSE(steps()->getModulationRowFlag());

    // "ENABLE" switched off through its parameter.
    Merra::CWTEnvelopeOnOffControl* enable = page->getEnableSwitch();
    // The binding is checked first, because the click below is meant to act through this
    // parameter. The one change then has to reach the sequencer, both linked controls, the point
    // editor and the step view.
    ASSERT_EQ(enable->getParameter(), parameter(120));
    EXPECT_EQ(page->getModeMenu()->getParameter(), parameter(123));
    settle();
    click(inWindow(enable, centreOf(enable->getViewSize())));
    EXPECT_LT(parameter(120)->getNormalized(), 0.5);
    EXPECT_FALSE(seq()->enabled);
    EXPECT_FALSE(menu->getEnabled());
    EXPECT_FALSE(dial->getEnabled());
    EXPECT_FALSE(shape()->isEnvelopeEnabled());
    EXPECT_FALSE(steps()->isSequencerEnabled());
}

TEST_F(WavetableEnvelopeContainer, TheMarkersFollowTheNewestVoiceOrTheDisplayVoice)
{
    engine.keeper().setModuleActive(core().getOscillator(kOsc), true);
    COscillator* oscillator = core().getOscillator(kOsc);
    // The timer is called by hand, so the marks are refreshed exactly where the test wants it.
    // Voice -1 and step -1 both mean there is none.
    page->onTimer(5);
    EXPECT_EQ(page->getShownVoice(), -1);
    EXPECT_EQ(shape()->getPlayMarkerCount(), 0) << "no voice, no marker";
    EXPECT_EQ(steps()->getCurrentStep(), -1);

    playNote(60, 8);
    playNote(64, 8);
    // Both keys are still held at this point, so the page has to choose between two sounding
    // notes.
    const int32_t newest = oscillator->getNewestVoiceOrNone();
    ASSERT_GE(newest, 0);
    page->onTimer(5);
    EXPECT_EQ(page->getShownVoice(), newest);
    EXPECT_EQ(shape()->getPlayMarkerCount(), 1);
    // Both start at -2, a value different from the -1 for no step, so a call that left them
    // unwritten could not pass as an idle voice.
    int32_t step = -2;
    float fraction = -2.0f;
    seq()->getVoiceStepInfo(newest, &step, &fraction);
    EXPECT_EQ(steps()->getCurrentStep(), step);

    chooseEntry(page->getTriggerMenu(), "FIRST");
    EXPECT_EQ(seq()->getTriggerMode(), 1);
    // Beside a rendering host the marks follow what the next block publishes.
    host.process(core(), 256);
    page->onTimer(5);
    EXPECT_EQ(page->getShownVoice(), seq()->getDisplayVoice());
    // In this trigger mode the shown voice is the shared one and no longer the newest note's.
    EXPECT_EQ(page->getShownVoice(), CEnvelopeSequencer::kSharedVoice);

    // The envelope switched off hides the envelope marker and the step marker.
    seq()->setParameter(8, 0.0f);
    // The sequencer was changed directly, so the page is made to load the oscillator again before
    // the timer refreshes the marks.
    page->setOscillator(kOsc);
    page->onTimer(5);
    EXPECT_EQ(shape()->getPlayMarkerCount(), 0);
    EXPECT_EQ(steps()->getCurrentStep(), -1);
}

TEST_F(WavetableEnvelopeContainer, APresetChangeRestartsTheSlideOnlyWhenTheRowsChange)
{
    // Any slide still running from the setup would hide the result, so it is finished first.
    settle();
    ASSERT_FALSE(page->isLayoutRunning());
    frame->notify(nullptr, Notify::PresetChanged);
    EXPECT_FALSE(page->isLayoutRunning()) << "the same rows";
    // The menu index equals the number of open rows in both cases tested here: 2 now, and 1 after
    // the change below.
    EXPECT_EQ(page->getEditorMenu()->getCurrentIndex(), 2);

    // The values go straight into the sequencer and the preset holder, past the page's controls.
    // The page learns of them through the notification that follows.
    seq()->setParameter(9, 0.0f);
    seq()->setTriggerMode(2);
    core().getPresetHolder()->setGeneratorByte(kOsc, 1);
    frame->notify(nullptr, Notify::PresetChanged);
    // Going from two rows to one starts the slide. The row count, the menus and the snap are
    // already new while it is still running; just the layout takes time.
    EXPECT_TRUE(page->isLayoutRunning());
    EXPECT_EQ(page->getVisibleRows(), 1);
    EXPECT_EQ(page->getEditorMenu()->getCurrentIndex(), 1);
    EXPECT_EQ(page->getTriggerMenu()->getCurrentIndex(), 2);
    EXPECT_TRUE(shape()->getCentreSnap());
    EXPECT_EQ(page->getCentreSnapSwitch()->getValue(), 1.0f);
    settle();
    EXPECT_FALSE(page->isLayoutRunning());
}

}  // namespace
