// The mixer page over the built factory skin: which page shows, the page buttons, strips of
// switched-off modules under the blackout, meters fed by the timer through the GUI event loop,
// and the drum page's master target kept across closing and opening the editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "Controls/Merra_ActionButton.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "MixerFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "framework/MidiRecord.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorStates.h"
#include "source/editor/GUI_Mixer/CMixerPageController.h"
#include "source/editor/GUI_Mixer/CMixerPages.h"
#include "source/editor/GUI_Mixer/CSingleMixerContainer.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "source/editor/GUI_Mixer/CVUSliderCombi.h"
#include "source/editor/GUI_Mixer/MixerMessages.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "Controls/Merra_TextEdit.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/modules/CModuleKeeper.h"
#include "support/DisplayCanvas.h"
#include "support/TimerStepper.h"
#include "support/engine/MidiRecords.h"

namespace mixerpagetest {

using Merra::CMixerPageController;
using Merra::CPoint;
using Merra::CRect;
using Merra::CSingleMixerContainer;

// A null parameter gives "(none)", so a fader that was never bound fails a name comparison with
// readable text instead of crashing the test.
std::string internalName(Ostra::IPluginParameter* parameter)
{
    return parameter ? parameter->getInternalName()->get() : "(none)";
}

// A view's rectangle in frame coordinates.
CRect inFrame(const Merra::CView* view)
{
    // getViewSize gives the rectangle in the parent's coordinates. The conversion changes r in
    // place, and the null ancestor stands for the frame itself, so the result can be used for
    // scripted clicks and for reading canvas pixels.
    CRect r = view->getViewSize();
    Merra::convertRectToAncestor(nullptr, view, r);
    return r;
}

// The window, skin and core in world are members, so they exist before SetUp builds the page into
// the frame. The fixture holds the page as a plain pointer and never deletes it.
class MixerPageInWindow : public testing::Test {
protected:
    void SetUp() override
    {
        page = CreateMixerGUIModule(world.frame(), CRect(504, 238, 504, 238), &world.core());
        world.frame()->addView(page);
    }
    // Goes through the window's scripted input rather than calling the page, so hit testing and
    // the button's listener are covered too. The point lies 10 right of and 8 below the button's
    // corner, so a button in the skin must be larger than that.
    void clickButton(int32_t which)
    {
        const CRect r = inFrame(page->getButton(which));
        world.press(int(r.left) + 10, int(r.top) + 8);
        world.release(int(r.left) + 10, int(r.top) + 8);
    }
    // The whole page on a CPU canvas the size of the window.
    std::unique_ptr<displaytest::Canvas> drawPage(const char* name)
    {
        // 800 by 400 matches MixerWindow's default size, so a point from inFrame is also the pixel
        // to read here. A different window size would need the same change here and in the half
        // zoom call below.
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 800, 400);
        canvas->paint(Merra::CColor(0, 0, 0, 255));
        // The page may have been drawn or left undirtied earlier in the test; marking it dirty
        // makes the draw below cover it whatever its state.
        page->setDirty(true);
        page->drawRect(canvas->context(), page->getViewSize());
        canvas->finish();
        mixertest::writeCanvasPng(*canvas, name);
        mixertest::writeHalfZoomPng(page, 800, 400, name);
        return canvas;
    }
    // The sum of the three colour channels, 0 to 765. Alpha is left out, so tolerances in the
    // tests are spread over three channels.
    static int brightness(const Merra::CColor& c) { return c.red + c.green + c.blue; }

    mixertest::MixerWindow world;
    CMixerPageController* page = nullptr;
};

// Checks the state right after building, before any input, then clicks through the other two
// pages. After a click the button of the page left behind must go dark as well, since the three
// buttons act as one choice.
TEST_F(MixerPageInWindow, OnlyTheOscillatorPageShowsAfterBuildingAndEachButtonShowsItsOwn)
{
    EXPECT_TRUE(page->getOscillatorPage()->isVisible());
    EXPECT_FALSE(page->getDrumPage()->isVisible());
    EXPECT_FALSE(page->getAmpPage()->isVisible());
    EXPECT_TRUE(page->getButton(CMixerPageController::kOscillatorPage)->isOn());
    EXPECT_EQ(page->getOscillatorPage()->getChannelStrips().size(), 8u);
    EXPECT_EQ(page->getDrumPage()->getChannelStrips().size(), 12u);
    EXPECT_EQ(page->getAmpPage()->getChannelStrips().size(), 4u);
    // Only the tops are compared. Both pages are hidden at this point, so their rectangles have to
    // be valid without being shown.
    EXPECT_EQ(inFrame(page->getAmpPage()).top, inFrame(page->getDrumPage()).top) << "the same place";
    EXPECT_TRUE(page->isTypeOf("CMixerPageController"));
    EXPECT_TRUE(page->isTypeOf("CViewContainer"));
    EXPECT_STREQ(page->getClassName(), "CMixerPageController");

    clickButton(CMixerPageController::kDrumPage);
    EXPECT_FALSE(page->getOscillatorPage()->isVisible());
    EXPECT_TRUE(page->getDrumPage()->isVisible());
    EXPECT_FALSE(page->getAmpPage()->isVisible());
    EXPECT_TRUE(page->getButton(CMixerPageController::kDrumPage)->isOn()) << "the shown page's button stays lit";
    EXPECT_FALSE(page->getButton(CMixerPageController::kOscillatorPage)->isOn());
    drawPage("mixer-drums");

    clickButton(CMixerPageController::kAmpPage);
    EXPECT_TRUE(page->getAmpPage()->isVisible());
    EXPECT_FALSE(page->getDrumPage()->isVisible());
    drawPage("mixer-amps");
}

// Covers both halves of being switched off: the look, by comparing one background pixel of two
// strips, and the input, by repeating one drag before and after the module is switched on.
TEST_F(MixerPageInWindow, ASwitchedOffOscillatorsStripLiesUnderTheBlackoutUntilItIsSwitchedOn)
{
    CModuleKeeper* keeper = world.core().getModuleKeeper();
    ASSERT_EQ(keeper->countActiveModules(4), 1) << "a fresh instance plays oscillator 1 only";
    const auto& strips = page->getOscillatorPage()->getChannelStrips();
    EXPECT_TRUE(strips[0]->isActive());
    EXPECT_FALSE(strips[1]->isActive());
    EXPECT_FALSE(strips[1]->getFader()->getEnabled()) << "its children are disabled";

    // The same spot of two strips: the strip's background below its name.
    auto spot = [&](int32_t i) {
        const CRect r = inFrame(strips[size_t(i)]);
        return CPoint(r.left + 4, r.top + 90);
    };
    {
        auto canvas = drawPage("mixer-oscillators");
        const Merra::CColor on = canvas->at(int(spot(0).x), int(spot(0).y));
        const Merra::CColor off = canvas->at(int(spot(1).x), int(spot(1).y));
        // A strip drawn black would make the comparison with the covered strip meaningless, so the
        // uncovered pixel must have some brightness first. The alpha check after it likewise makes
        // sure that the cover dims visibly.
        EXPECT_GT(brightness(on), 30) << "the strip's panel";
        const int alpha = Merra::getSkinFile()->mixerLayout.blackout_color.alpha;
        EXPECT_GT(alpha, 60);
        // Black drawn with alpha a leaves (255 - a) / 255 of what lies beneath. With a brightness
        // of 90 and an alpha of 128 that is 90 * 127 / 255, which is 44 in integer arithmetic; the
        // 6 allows for rounding in three channels.
        EXPECT_NEAR(brightness(off), brightness(on) * (255 - alpha) / 255, 6) << "the skin's black cover over it";
    }
    // A click on the covered strip's fader does nothing.
    Ostra::IPluginParameter* volume = world.core().getModuleParameter(3, 1, 0);
    const double before = volume->getNormalized();
    const CRect fader = inFrame(strips[1]->getFader());
    world.drag({CPoint(fader.right - 8, fader.top + 60), CPoint(fader.right - 8, fader.top + 30)});
    // Exact equality is meant: the covered fader must not write the parameter at all, not even the
    // same value after a round trip.
    EXPECT_EQ(volume->getNormalized(), before);

    // Strip 0's module is already active, so the first inactive one is the module of strip 1. The
    // strip must follow at once, as no event loop runs between this call and the next check.
    ASSERT_NE(keeper->activateFirstInactive(4), nullptr);
    EXPECT_TRUE(strips[1]->isActive());
    auto canvas = drawPage("mixer-oscillators-two");
    EXPECT_EQ(brightness(canvas->at(int(spot(1).x), int(spot(1).y))),
              brightness(canvas->at(int(spot(0).x), int(spot(0).y))));
    // The very same drag as before, with the rectangle taken while the strip was covered. It shows
    // that the points do hit the fader, so the earlier lack of change came from the strip being
    // switched off.
    world.drag({CPoint(fader.right - 8, fader.top + 60), CPoint(fader.right - 8, fader.top + 30)});
    EXPECT_NE(volume->getNormalized(), before) << "the fader takes the mouse again";
}

// Follows a level from the core to the pixels: blocks are processed, a tick posts an update,
// pumping the GUI loop sets the bar, and drawing lights the segments.
TEST_F(MixerPageInWindow, AHeldNoteLightsItsStripsMeterOnTheNextTimerTick)
{
    // The editor flag is set before the first block. Further down the test clears it and sets it
    // again, processing two blocks each time, to give the meter a different level to pick up.
    CQuorvel& core = world.core();
    core.setEditorOpen(true);
    enginetest::HostBlocks host(512);
    host.process(core, 512);
    Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 110)});
    core.processMidi(notes);
    // Eight blocks of 512 samples, 4096 in all, give the note time to rise above the threshold
    // asserted below. No note-off is sent, so the note is still held when the meter is drawn.
    for (int32_t b = 0; b < 8; ++b)
        host.process(core, 512);
    float left = 0.0f, right = 0.0f;
    core.getMeterLevels(0, &left, &right);
    ASSERT_GT(left, 0.01f) << "oscillator 1 sounds";

    Merra::CGeneratorMixerContainer* oscillators = page->getOscillatorPage();
    CSingleMixerContainer* strip = oscillators->getChannelStrips()[0];
    Merra::CVUBar* bar = strip->getFader()->getLeftBar();
    world.window.fake->pump();  // the tick of the timer's registration
    // Kept as the reference for the later check that a tick alone leaves the bar where it was.
    const float shown = bar->getLevel();
    EXPECT_GT(shown, 0.0f);

    // A tick on the timer thread changes no view by itself: the GUI loop runs the update.
    core.setEditorOpen(false);
    for (int32_t b = 0; b < 2; ++b)
        host.process(core, 512);
    // Starts at 1 rather than 0, so an output that was left unwritten could not pass for silence.
    float silentLeft = 1.0f;
    core.getMeterLevels(0, &silentLeft, &right);
    oscillators->onTimer(5);
    EXPECT_FLOAT_EQ(bar->getLevel(), shown) << "not before the event loop runs";
    world.window.fake->pump();
    // The expected value is worked out from the core's level with the bar's own conversion, so the
    // test does not repeat the scale. The bar must land on exactly this after one pump.
    EXPECT_FLOAT_EQ(bar->getLevel(), Merra::CVUBar::levelToFraction(silentLeft, 192, 20));
    // Brings the level back for the drawing part; a tick and a pump are again both needed before
    // the bar shows it.
    core.setEditorOpen(true);
    for (int32_t b = 0; b < 2; ++b)
        host.process(core, 512);
    oscillators->onTimer(5);
    world.window.fake->pump();

    auto canvas = drawPage("mixer-playing");
    const CRect meter = inFrame(strip->getFader());
    // This rectangle is relative to the strip, so the strip's frame position is added before
    // reading pixels. The same rectangle then serves for strip 3.
    const CRect& local = strip->getFader()->getLeftMeterRect();
    const CRect stripInFrame = inFrame(strip);
    // Inside the left meter, near its bottom: lit on the playing strip, dark on the silent one.
    const int x = int(stripInFrame.left + local.left + 2);
    // Counts rows in one column, 2 pixels inside the meter, over the 12 rows above its bottom
    // edge. Each comparison adds 0 or 1, and 4 lit rows are enough because gaps between segments
    // may be dark.
    int litRows = 0;
    for (int y = int(stripInFrame.top + local.bottom) - 12; y < int(stripInFrame.top + local.bottom); ++y)
        litRows += canvas->at(x, y).green > 120;
    EXPECT_GE(litRows, 4) << "green segments of the playing strip";
    // Strip 3's oscillator was never switched on. The same column and rows relative to that strip
    // must hold no bright green at all.
    const CRect silent = inFrame(oscillators->getChannelStrips()[3]);
    int silentRows = 0;
    for (int y = int(silent.top + local.bottom) - 12; y < int(silent.top + local.bottom); ++y)
        silentRows += canvas->at(int(silent.left + local.left + 2), y).green > 120;
    EXPECT_EQ(silentRows, 0);
    (void)meter;
}

// The menu entry decides both the fader's parameter and the meter channel, and the two must change
// together. Entries 0, 1 and 2 give channels 26, 25 and 24.
TEST_F(MixerPageInWindow, TheDrumMastersTargetRebindsItsFaderAndMeters)
{
    Merra::CDrumKitMixerContainer* drums = page->getDrumPage();
    CSingleMixerContainer* master = drums->getMasterStrip();
    Merra::CCustomOptionMenu* menu = drums->getMasterMenu();
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "OSCS");
    EXPECT_EQ(internalName(master->getFader()->getParameter()), "MixOscillatorsVolume")
        << "bound to the restored target from the start";
    EXPECT_EQ(master->getMeterChannel(), 26);

    // Passing the menu's own listener makes the choice arrive as a user's would, and it is that
    // listener's reaction which rebinds the strip.
    menu->choose(1, menu->getListener());
    EXPECT_EQ(internalName(master->getFader()->getParameter()), "MixDrumKitVolume");
    EXPECT_EQ(master->getMeterChannel(), 25);
    EXPECT_STREQ(menu->getCurrent()->getTitle(), "DRUMS");
    menu->choose(2, menu->getListener());
    EXPECT_EQ(internalName(master->getFader()->getParameter()), "MixMasterVolume");
    EXPECT_EQ(master->getMeterChannel(), 24);

    // The oscillator page's master always shows the output.
    EXPECT_EQ(page->getOscillatorPage()->getFixedStrips().back()->getMeterChannel(), 24);
    // The drum page's menu was last set to the master volume, and this strip on another page is
    // bound to the same parameter without having any choice of its own.
    EXPECT_EQ(internalName(page->getOscillatorPage()->getFixedStrips().back()->getFader()->getParameter()),
              "MixMasterVolume");
}

TEST_F(MixerPageInWindow, StripsTakeTheirPlacesNamesAndParameters)
{
    const auto& oscillators = page->getOscillatorPage()->getChannelStrips();
    const Merra::CSkinFile::mixerslot_item_t& item = Merra::getSkinFile()->mixerLayout.osc_channel;
    // Strip i stands i offsets to the right of the first, in the page's coordinates; strip 2 is
    // therefore two offsets along, with an unchanged top.
    EXPECT_EQ(oscillators[2]->getViewSize().left, item.pos.left + 2 * item.offset);
    EXPECT_EQ(oscillators[2]->getViewSize().top, item.pos.top);
    // The name is changed behind the views' back. The strip reads it again when the frame passes
    // on the preset message.
    world.core().getPresetHolder()->setOscName(0, "SUB BASS");
    world.frame()->notify(nullptr, Notify::PresetChanged);
    EXPECT_STREQ(oscillators[0]->getNameField()->getText(), "SUB BASS") << "the oscillator's own name";

    // Renaming on the strip names the oscillator and tells the other views.
    oscillators[1]->getNameField()->setText("PAD");
    // setText changes only the field, so the listener is called by hand as the field would do
    // after an edit. That call writes the name to the preset holder and sends the notification
    // counted below, exactly once.
    oscillators[1]->valueChanged(oscillators[1]->getNameField());
    EXPECT_EQ(world.core().getPresetHolder()->oscName[1], "PAD");
    EXPECT_EQ(std::count(world.editor.notified.begin(), world.editor.notified.end(), std::string(Notify::OSCNameChanged)), 1);
    EXPECT_STREQ(oscillators[0]->getNameField()->getText(), "SUB BASS");
    // Either a field that ignores the mouse or one without a listener satisfies this; only both
    // together would make the name editable.
    EXPECT_FALSE(page->getAmpPage()->getChannelStrips()[0]->getNameField()->getMouseEnabled() &&
                 page->getAmpPage()->getChannelStrips()[0]->getNameField()->getListener() != nullptr)
        << "an amplifier's name cannot be edited";
    EXPECT_EQ(internalName(oscillators[3]->getFader()->getParameter()), internalName(world.core().getModuleParameter(3, 3, 0)));
    const auto& drums = page->getDrumPage()->getChannelStrips();
    EXPECT_STREQ(drums[9]->getNameField()->getText(), "RD");
    // The channels checked in this file fit eight oscillators first, then four amplifiers, then
    // twelve drums: 8 + 4 + 9 = 21 here, and 8 + 1 = 9 for the second amplifier below. The masters
    // follow from 24.
    EXPECT_EQ(drums[9]->getMeterChannel(), 21);
    EXPECT_EQ(drums[9]->getFader()->getParameter(), world.core().getModuleParameter(4, 9, 1));
    const auto& amps = page->getAmpPage()->getChannelStrips();
    EXPECT_STREQ(amps[1]->getNameField()->getText(), "AMP2");
    EXPECT_EQ(amps[1]->getMeterChannel(), 9);

    // The strip consumes the meter message; its children never see it.
    EXPECT_EQ(oscillators[0]->notify(nullptr, Notify::UpdateVU), Merra::kMessageNotified);
}

// The meter timer runs through the real timer thread, pass by pass: the stepper is made before
// the pages register.
class MixerPageOnTimerPasses : public MixerPageInWindow {
protected:
    // Runs the passes, then the GUI loop; what the loop did and whether a paint waits.
    std::pair<int, bool> passesThenLoop(int count)
    {
        // If fewer passes ran than asked for, a count of no work would prove nothing, so this is
        // checked first.
        EXPECT_EQ(stepper->passes(count), count);
        // The pump has to come before the question about dirty areas, since the updates it runs
        // are what mark the meters for painting. The area itself is not used, only whether there
        // is one.
        const int done = world.window.fake->pump();
        Merra::CRect area;
        return {done, world.frame()->getDirtyArea(area)};
    }
    // Clears what building, hiding or showing left behind, so later counts belong to the timer
    // alone. It pumps until a round does nothing, at most 20 times so that a source which keeps
    // posting cannot hang the test, then discards waiting paint areas under the frame's lock.
    void settle()
    {
        for (int i = 0; i < 20 && world.window.fake->pump() > 0; ++i) {
        }
        Merra::CFrameLock hold(world.frame());
        world.frame()->takePaintAreas();
    }

public:
    // GoogleTest runs this before it constructs the first fixture object, hence before SetUp
    // builds a page. Making the stepper in SetUp after the base call would be too late.
    static void SetUpTestSuite() { stepper = std::make_unique<testsupport::TimerStepper>(); }
    static void TearDownTestSuite() { stepper.reset(); }

private:
    static inline std::unique_ptr<testsupport::TimerStepper> stepper;
};

// The shown page is measured first and last, so the zeros in between cannot come from a timer that
// does not run at all.
TEST_F(MixerPageOnTimerPasses, AHiddenMixerPostsAndPaintsNothingAndShownAgainItsMetersRun)
{
    settle();
    // Shown: the oscillator page hands its meters to the GUI loop and redraws.
    auto [shownWork, shownPaint] = passesThenLoop(8);
    EXPECT_GT(shownWork, 0);
    EXPECT_TRUE(shownPaint);

    // As the centre tabs hide and show a page: the page alone, its children keep their flags.
    page->setVisibleRecursive(false, false);
    // Hiding the page can itself queue a repaint, which must not be counted against the hidden
    // passes.
    settle();
    // Three rounds of 40 passes, against the 8 that were enough to produce work while shown, so a
    // rare or delayed post would show up too.
    for (int round = 0; round < 3; ++round) {
        auto [work, paint] = passesThenLoop(40);
        EXPECT_EQ(work, 0) << "nothing posted while hidden, round " << round;
        EXPECT_FALSE(paint) << "nothing queued while hidden, round " << round;
    }
    // The same holds for the hidden drum page while the oscillator page shows.
    page->setVisibleRecursive(true, false);
    settle();
    Merra::CDrumKitMixerContainer* drums = page->getDrumPage();
    ASSERT_FALSE(drums->isVisible());
    // Ticks the drum page directly, without a stepper pass, so the visible oscillator page adds no
    // work of its own to the pump's count.
    drums->onTimer(5);
    EXPECT_EQ(world.window.fake->pump(), 0) << "the hidden drum page posts no tick";

    // Shown again: what the hidden passes found out no longer holds.
    auto [backWork, backPaint] = passesThenLoop(8);
    EXPECT_GT(backWork, 0);
    EXPECT_TRUE(backPaint);
}

// The choice is an editor state: the page built in a later window takes it up.
TEST(MixerPageEditorState, TheDrumMastersTargetSurvivesClosingAndOpeningTheEditor)
{
    // Unlike the fixture above, this world can close and reopen its window while its editor and
    // core live on, which is what carries the choice over.
    topbartest::FactorySkinEditor world;
    Merra::CFrame* frame = world.open();
    ASSERT_NE(frame, nullptr);
    CMixerPageController* page = CreateMixerGUIModule(frame, CRect(), &world.core());
    frame->addView(page);
    Merra::CCustomOptionMenu* menu = page->getDrumPage()->getMasterMenu();
    menu->choose(1, menu->getListener());
    // Starts at a value that is no menu entry, so a state that was never stored cannot be taken
    // for entry 1.
    int32_t stored = -1;
    Merra::restoreEditorState(&world.editor(), &stored, "selected_master_fader");
    EXPECT_EQ(stored, 1);
    world.close();

    // Page, menu and frame are all fetched anew, as the old pointers belong to the closed window.
    // Nothing is chosen this time, so the title, parameter and channel checked below can only come
    // from the stored state.
    frame = world.open();
    page = CreateMixerGUIModule(frame, CRect(), &world.core());
    frame->addView(page);
    Merra::CDrumKitMixerContainer* drums = page->getDrumPage();
    EXPECT_STREQ(drums->getMasterMenu()->getCurrent()->getTitle(), "DRUMS");
    EXPECT_EQ(internalName(drums->getMasterStrip()->getFader()->getParameter()), "MixDrumKitVolume");
    EXPECT_EQ(drums->getMasterStrip()->getMeterChannel(), 25);
    world.close();
}

}  // namespace mixerpagetest
