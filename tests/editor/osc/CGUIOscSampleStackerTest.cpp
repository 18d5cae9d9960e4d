// The sample stacker on an oscillator of the open editor, through the fake window system: the
// strip's cross and handle, an add through the cross (fresh slot settings, the 150 ms slide with
// the scope shrinking), deletes (samples moving down, the selection and the solo following, one
// undo step each), the solo on pixels and in the rendered output, and the row selection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OscAreaFixtures.h"
#include "WaveTableBrowserFixtures.h"
#include "engine/CoreProcessTestSupport.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_COptionMenu.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "files/SampleFolderSupport.h"
#include "framework/IPluginParameter.h"
#include "CORE/TickCount.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/editor/osc/CGUIOscSampleStacker.h"
#include "source/editor/osc/COscDisplayContainer.h"
#include "source/editor/osc/COscScopeDisplay.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/osc/CSampleStackerButtons.h"
#include "source/editor/osc/CWaveTableBrowser.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/oscillator/COscillator.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"
#include "support/engine/MidiRecords.h"

namespace samplestackertest {

using Merra::CColor;
using Merra::CPoint;
using Merra::CRect;

// The fixture's clock, in milliseconds. It is a global because the tick source is a plain function
// pointer without a context. It carries over from test to test and is only moved forward, so a
// slide doesn't see time run backwards.
uint32_t stackerTicks = 500000;
uint32_t readStackerTicks() { return stackerTicks; }

// The oscillator under test, as a zero-based index.
constexpr int32_t kOsc = 1;

bool sameRect(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Half a second at the files' 44100 Hz. The solo test renders 12 blocks of 512, or 6144 frames,
// from a single held note.
constexpr int32_t kSampleFrames = 22050;

class SampleStackerTest : public oscareatest::OscAreaTest {
protected:
    void SetUp() override
    {
        // The sample library, the browser style and the test clock are set up before the base
        // SetUp, so what it builds meets them from the start.
        library.addExpansion(CExpansionManager::kFactoryExpansionId, "Factory", {"Samples"},
                             {"Samples/a.wav", "Samples/b.wav", "Samples/c.wav", "Samples/d.wav"});
        // Four levels, so the output tells the layers apart.
        const float levels[] = {0.05f, 0.1f, 0.2f, 0.4f};
        // Writes a.wav at 0.05 up to d.wav at 0.4. All four are the same 441 Hz sine in the same
        // phase, so stacked layers add by amplitude: a, b and c together give 0.35. The solo test
        // relies on that.
        for (int i = 0; i < 4; ++i)
            testsupport::writeFileBytes(samplePath(std::string(1, char('a' + i))),
                                        filestest::pcm16Wav({testsupport::sine(441.0, 44100.0, kSampleFrames, levels[i])},
                                                            44100));
        wavetablebrowsertest::setOldStyleSoundBrowser("true");
        Merra::installTickCountSource(&readStackerTicks);
        OscAreaTest::SetUp();
        tabs->selectTab(kOsc);
        display = panel(kOsc)->getDisplay();
        ASSERT_NE(display, nullptr);
        stacker = display->getStacker();
        ASSERT_NE(stacker, nullptr);
        osc = core().getOscillator(kOsc);
        // Each browser may still be scanning the library. A round waits for the job and then pumps
        // the window system's queue; the limit of 8 rounds keeps a browser that doesn't settle
        // from hanging the suite.
        for (::CWaveTableBrowser* b : browsers())
            for (int i = 0; i < 8 && b->isUpdating(); ++i) {
                b->waitForUpdateJob();
                fake->pump();
            }
    }
    void TearDown() override
    {
        // The base goes first, so anything it does while closing down still reads the test clock;
        // the clock is uninstalled after that.
        OscAreaTest::TearDown();
        Merra::installTickCountSource(nullptr);
    }

    std::filesystem::path samplePath(const std::string& title) const
    {
        return library.folder("Factory") / "Samples" / (title + ".wav");
    }
    std::vector<::CWaveTableBrowser*> browsers() const
    {
        // Five browsers in all: the hidden one behind the strip's cross and one for each of the
        // four rows.
        std::vector<::CWaveTableBrowser*> all{stacker->getStrip()->getBrowser()};
        for (int32_t k = 0; k < 4; ++k)
            all.push_back(stacker->getRow(k)->getBrowser());
        return all;
    }
    // Fills the first slots with the named samples, in sample-player mode, as a loaded preset
    // leaves them, and lets the page follow.
    void stack(const std::vector<std::string>& titles)
    {
        // Slots are filled through the dispatcher, which is not the way a user adds a sample, so
        // the preset's file name is written by hand beside each load. The delete test later checks
        // that these names move along with the samples.
        for (size_t k = 0; k < titles.size(); ++k) {
            const std::string path = samplePath(titles[k]).string();
            ASSERT_EQ(core().getDispatcher()->loadSample(kOsc, path.c_str(), int32_t(k), false, -1, -1, 2).code, 0);
            core().getPresetHolder()->oscFileName[kOsc][k] = path;
        }
        ASSERT_EQ(osc->generatorMode, 1);
        // The loads bypass the page, so these two messages are what makes it catch up. With two or
        // more samples the panel then opens with a slide, which is run to its end so that tests
        // start from a layout at rest.
        frame()->notify(nullptr, Notify::PresetChanged);
        frame()->notify(nullptr, Notify::OscSampleChanged);
        finishSlide();
    }
    // One paint of the display, which advances a running slide.
    void paintDisplay()
    {
        // The pixels are thrown away. Painting matters here because moving the clock alone doesn't
        // change the layout: the slide reads the clock when the display is drawn.
        const CRect r = display->getViewSize();
        displaytest::AggCanvas canvas(int(r.right) + 2, int(r.bottom) + 2);
        display->drawRect(canvas.context(), r);
    }
    void finishSlide()
    {
        // One second is far beyond the 150 ms of a slide, so a single paint must bring it to its
        // end from any stage.
        stackerTicks += 1000;
        paintDisplay();
        ASSERT_FALSE(stacker->isSliding());
    }
    // The display drawn on black, in the display's parent's coordinates.
    std::unique_ptr<displaytest::AggCanvas> drawDisplay()
    {
        // The canvas reaches from the parent's origin to the display's far corner, so a rectangle
        // converted to the parent's coordinates can be used directly as pixel positions.
        const CRect r = display->getViewSize();
        auto canvas = std::make_unique<displaytest::AggCanvas>(int(r.right) + 2, int(r.bottom) + 2);
        canvas->paint(CColor(0, 0, 0, 255));
        display->drawRect(canvas->context(), r);
        return canvas;
    }
    // Floors the centre to a whole pixel for clicking: a span from 10 to 21 gives 15.
    static CPoint middle(CRect r)
    {
        CPoint p;
        r.getCenter(p);
        return CPoint(std::floor(p.x), std::floor(p.y));
    }
    // A rectangle of a row's child, in frame coordinates.
    CRect inRow(int32_t slot, const CRect& r) { return inFrame(stacker->getRow(slot)->getView(0), r); }
    // Per-slot settings lie side by side in the numbering: a base number belongs to slot 0 and
    // base + 1 to slot 1.
    Ostra::IPluginParameter* parameter(int32_t number) { return core().getModuleParameter(3, kOsc, number); }
    int32_t undoSteps() { return core().getUndoManager()->getStepCount(); }
    std::string lastUndoName()
    {
        // The pointer starts as null so that a manager that supplies no name yields an empty
        // string instead of reading garbage.
        const char* text = nullptr;
        core().getUndoManager()->getStepName(core().getUndoManager()->getCurrentIndex(), &text);
        return text ? text : "";
    }
    // The entry of the title anywhere in the pop-up menu, chosen as the menu does.
    void chooseInMenu(::CWaveTableBrowser* browser, const char* title)
    {
        // Depth-first search through the submenus, held in a std::function so that the lambda can
        // call itself. The choice is set on the innermost menu holding the entry, and that menu is
        // what valueChanged receives. Returning true ends the search at the first match, so the
        // choice is reported once.
        std::function<bool(Merra::COptionMenu*)> walk = [&](Merra::COptionMenu* menu) {
            for (Merra::CMenuItem* item : *menu->getItems()) {
                if (Merra::COptionMenu* sub = item->getSubmenu()) {
                    if (walk(sub))
                        return true;
                } else if (std::string(item->getTitleText()) == title) {
                    menu->setCurrentItem(item);
                    browser->valueChanged(menu);
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(walk(browser->getPopupMenu())) << title;
    }
    // The cross clicked through the window, the sample chosen from the menu it opens.
    void addThroughCross(const char* title)
    {
        // Requires a visible cross, so fewer than four samples. The click proves that the cross
        // opens the menu; the pop-up is then closed and the entry chosen directly, which spares
        // the test from having to hit a menu row with the pointer.
        Merra::CGUIOscSampleStackerOpenCloseAdd* strip = stacker->getStrip();
        ASSERT_TRUE(strip->isAddVisible());
        click(middle(inFrame(strip, strip->getAddBox())));
        Merra::CCustomOptionMenu* menu = strip->getBrowser()->getPopupMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "the cross opens the sample choice";
        menu->closePopup();
        chooseInMenu(strip->getBrowser(), title);
    }

    wavetablebrowsertest::ContentLibrary library;
    // Looked up in SetUp from the open editor and the core; the fixture does not free them.
    Merra::COscDisplayContainer* display = nullptr;
    Merra::CGUIOscSampleStacker* stacker = nullptr;
    COscillator* osc = nullptr;
};

TEST_F(SampleStackerTest, AddingThroughTheCrossFillsTheNextSlotFromItsDefaultsAndSlidesTheScopeUp)
{
    stack({"a"});
    Merra::CGUIOscSampleStackerOpenCloseAdd* strip = stacker->getStrip();
    ASSERT_TRUE(stacker->isVisible()) << "the sample player shows the stacker";
    EXPECT_TRUE(strip->isAddVisible());
    EXPECT_FALSE(strip->isHandleVisible()) << "one sample: no handle";
    EXPECT_FALSE(stacker->isOpen());
    // The rectangle the scope fills while the panel is closed. It is the baseline for the slide
    // below and what the scope must return to at the end.
    const CRect scopeRect = stacker->getScopeRect();
    EXPECT_TRUE(sameRect(display->getScope()->getViewSize(), scopeRect));
    EXPECT_DOUBLE_EQ(stacker->getViewSize().getHeight(), stacker->getHandleHeight()) << "closed: the strip only";

    // Slot 1 holds settings of an earlier stack; slot 0's own must stay as they are.
    for (int32_t base : Merra::CGUIOscSampleStackerOpenCloseAdd::kSlotParameters) {
        Ostra::IPluginParameter* p = parameter(base + 1);
        ASSERT_NE(p, nullptr) << base;
        // Moves slot 1 at least 0.4 away from its default, whichever half the default lies in: 0.5
        // goes to 0.9 and 0.8 goes to 0.1. A reset that doesn't happen is therefore visible.
        p->setNormalized(p->getDefaultNormalized() > 0.5 ? 0.1 : 0.9, 4);
        parameter(base)->setNormalized(0.3, 4);
    }
    // Counted after the parameter changes above, so the difference belongs to the add alone.
    // Loading the sample and resetting the slot's settings must together make one step.
    const int32_t steps = undoSteps();
    addThroughCross("b");
    ASSERT_NE(osc->stackSlots[1], nullptr) << "slot 1 filled";
    EXPECT_EQ(osc->generatorMode, 1) << "still the sample player";
    EXPECT_NE(core().getPresetHolder()->oscFileName[kOsc][1].find("b.wav"), std::string::npos);
    for (int32_t base : Merra::CGUIOscSampleStackerOpenCloseAdd::kSlotParameters) {
        SCOPED_TRACE(base);
        EXPECT_DOUBLE_EQ(parameter(base + 1)->getNormalized(), parameter(base + 1)->getDefaultNormalized());
        EXPECT_NEAR(parameter(base)->getNormalized(), 0.3, 1e-6) << "slot 0 keeps its settings";
    }
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(lastUndoName(), "OSC changed");
    EXPECT_TRUE(strip->isHandleVisible());
    EXPECT_TRUE(strip->isAddVisible());
    ASSERT_TRUE(stacker->isOpen()) << "a second sample opens the panel";

    // The slide on the test clock: the panel opens to its two rows in 150 ms and the scope's
    // bottom rises with it.
    const double rows = 2 * stacker->getSlotHeight();
    const struct {
        uint32_t ms;
        double rise;
    } steps150[] = {{0, 0.0}, {75, rows / 2}, {150, rows}};
    // The clock hasn't moved since the add, so this is also the moment the slide began.
    const uint32_t start = stackerTicks;
    for (const auto& step : steps150) {
        SCOPED_TRACE(step.ms);
        stackerTicks = start + step.ms;
        paintDisplay();
        EXPECT_NEAR(display->getScope()->getViewSize().bottom, scopeRect.bottom - step.rise, 0.51);
        EXPECT_DOUBLE_EQ(display->getScope()->getViewSize().top, scopeRect.top);
        EXPECT_NEAR(stacker->getViewSize().getHeight(), stacker->getHandleHeight() + step.rise, 0.51);
        EXPECT_DOUBLE_EQ(stacker->getViewSize().bottom, scopeRect.bottom) << "the panel grows upward";
    }
    // One more paint past the end, so the check doesn't depend on whether the paint at exactly 150
    // ms already finishes the slide.
    stackerTicks += 10;
    paintDisplay();
    EXPECT_FALSE(stacker->isSliding()) << "done; the panel stays where it ended";
    EXPECT_NEAR(display->getScope()->getViewSize().bottom, scopeRect.bottom - rows, 0.51);

    // Leaving the sample player gives the scope its whole rectangle back.
    display->setGeneratorMode(2);
    EXPECT_FALSE(stacker->isVisible());
    EXPECT_TRUE(sameRect(display->getScope()->getViewSize(), scopeRect));
}

TEST_F(SampleStackerTest, AFailedAddLeavesEverySlotsSettingsAndTheCountAlone)
{
    stack({"a"});
    // Gives slot 0 a recognisable value. With the load failed the filled count stays at 1, and a
    // reset aimed at the last filled slot, 1 - 1 = 0, would wipe these settings.
    for (int32_t base : Merra::CGUIOscSampleStackerOpenCloseAdd::kSlotParameters)
        parameter(base)->setNormalized(0.3, 4);
    // The file goes away while the browser still lists it.
    std::filesystem::remove(samplePath("b"));
    addThroughCross("b");
    // The failure has to be seen in each place an add touches: the slot, the browser's flag, the
    // strip's count, the settings and the panel.
    EXPECT_EQ(osc->stackSlots[1], nullptr) << "nothing loaded";
    EXPECT_TRUE(stacker->getStrip()->getBrowser()->getFailureFlag());
    EXPECT_EQ(stacker->getStrip()->getLastFilledCount(), 1);
    for (int32_t base : Merra::CGUIOscSampleStackerOpenCloseAdd::kSlotParameters)
        EXPECT_NEAR(parameter(base)->getNormalized(), 0.3, 1e-6) << "slot 0's " << base;
    EXPECT_FALSE(stacker->isOpen());
    EXPECT_FALSE(stacker->getStrip()->isHandleVisible());
}

TEST_F(SampleStackerTest, FourSamplesHideTheCrossAndTheHandleClosesAndOpensThePanel)
{
    stack({"a", "b", "c", "d"});
    Merra::CGUIOscSampleStackerOpenCloseAdd* strip = stacker->getStrip();
    // With all four slots filled there is nowhere to add, so the strip offers just the handle.
    EXPECT_FALSE(strip->isAddVisible());
    ASSERT_TRUE(strip->isHandleVisible());
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_FALSE(stacker->getRow(k)->getDeleteButton()->isVisible()) << "shown only under the pointer " << k;
    ASSERT_TRUE(stacker->isOpen());
    EXPECT_DOUBLE_EQ(stacker->getViewSize().getHeight(), stacker->getHandleHeight() + 4 * stacker->getSlotHeight());

    // For a look by eye (QUORVEL_TEST_PNG_DIR): the whole editor with the open stacker.
    if (std::getenv("QUORVEL_TEST_PNG_DIR")) {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 1743, 1118);
        canvas->paint(CColor(0, 0, 0, 255));
        frame()->setDirty(true);
        frame()->drawRect(canvas->context(), frame()->getViewSize());
        canvas->finish();
        mixertest::writeCanvasPng(*canvas, "sample-stacker-open");
        mixertest::writeHalfZoomPng(frame(), 1743, 1118, "sample-stacker-open");
    }

    click(middle(inFrame(strip, strip->getHandleBox())));
    // The open state flips with the click, while the rectangles follow during the slide; sizes are
    // therefore checked after finishSlide().
    EXPECT_FALSE(stacker->isOpen());
    finishSlide();
    EXPECT_DOUBLE_EQ(stacker->getViewSize().getHeight(), stacker->getHandleHeight());
    EXPECT_TRUE(sameRect(display->getScope()->getViewSize(), stacker->getScopeRect()));
    click(middle(inFrame(strip, strip->getHandleBox())));
    EXPECT_TRUE(stacker->isOpen());
    finishSlide();
    EXPECT_DOUBLE_EQ(display->getScope()->getViewSize().bottom,
                     stacker->getScopeRect().bottom - 4 * stacker->getSlotHeight());
}

TEST_F(SampleStackerTest, DeletesMoveTheSamplesDownAndTheSelectionAndSoloFollowOneUndoStepEach)
{
    stack({"a", "b", "c"});
    // Kept to compare identity: a delete must move the same sample objects to lower slots, not
    // load them anew.
    CMultiSample* a = osc->stackSlots[0];
    CMultiSample* c = osc->stackSlots[2];
    const std::string cName = core().getPresetHolder()->oscFileName[kOsc][2];
    // The button is hidden until the pointer is over its row, so the pointer is moved there before
    // the click. On a row that isn't selected yet the press merely selects it, so deleting there
    // takes two presses.
    auto pressDelete = [&](int32_t slot) {
        Merra::CDeleteButton* button = stacker->getRow(slot)->getDeleteButton();
        const CPoint at = middle(inFrame(button, button->getViewSize()));
        moveTo(at);
        ASSERT_TRUE(button->isVisible()) << "the pointer over the row shows its delete button";
        click(at);
    };

    // Slot 1 of three: the first click only selects the row, the second deletes.
    int32_t steps = undoSteps();
    pressDelete(1);
    EXPECT_EQ(stacker->getSelectedSlot(), 1);
    EXPECT_EQ(undoSteps(), steps) << "a click on an unselected row's delete only selects it";
    pressDelete(1);
    // The slots go from a, b, c to a, c, empty; the file names have to move in step with them.
    EXPECT_EQ(osc->stackSlots[0], a);
    EXPECT_EQ(osc->stackSlots[1], c) << "slot 2's sample moved down";
    EXPECT_EQ(osc->stackSlots[2], nullptr);
    EXPECT_EQ(core().getPresetHolder()->oscFileName[kOsc][1], cName);
    // The dispatcher is asked for its samples separately from the oscillator, so every slot is
    // compared, the empty ones included.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(core().getDispatcher()->getStackSample(kOsc, k), osc->stackSlots[k]) << "the dispatcher follows " << k;
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(lastUndoName(), "OSC changed");
    EXPECT_EQ(osc->generatorMode, 1) << "emptying a slot keeps the sample player";

    // A new sample into the freed slot 2 must not hand back the one slot 1 now plays.
    addThroughCross("d");
    ASSERT_NE(osc->stackSlots[2], nullptr);
    EXPECT_EQ(osc->stackSlots[1], c);
    EXPECT_NE(c->getZone(60, 1.0f, 0.0f), nullptr) << "slot 1's sample is still held (the address sanitizer sees a freed one)";
    finishSlide();

    // Deleting the selected last slot selects the new last one.
    auto* editorPage = dynamic_cast<Merra::COscSampleEditorContainer*>(world->editor()->pages.sampleEditor);
    ASSERT_NE(editorPage, nullptr);
    // The page announces itself as the editor does once its pages are built (these tabs are newer).
    frame()->notify(editorPage, Notify::SetSampleEditor);
    EXPECT_EQ(stacker->getSampleEditor(), editorPage);
    EXPECT_EQ(editorPage->getSelectedLayer(kOsc), stacker->getSelectedSlot()) << "the shown stacker tells its slot";
    const CRect row2 = inFrame(stacker->getRow(2), stacker->getRow(2)->getViewSize());
    // The slot number is a spot of the row without a button, so the click selects the row and
    // changes nothing else; the solo check below confirms it.
    click(CPoint(row2.left + 5, std::floor((row2.top + row2.bottom) / 2)));  // on the slot number
    ASSERT_EQ(stacker->getSelectedSlot(), 2);
    EXPECT_FALSE(osc->isStackSlotSoloed(2));
    steps = undoSteps();
    // The row is already selected, so one press deletes. The selection can't stay on the empty
    // slot 2 and drops to 1, and the scope, the tab state, the sample editor and the row highlight
    // must all agree on that.
    pressDelete(2);
    EXPECT_EQ(osc->stackSlots[2], nullptr);
    EXPECT_EQ(stacker->getSelectedSlot(), 1);
    EXPECT_EQ(display->getScope()->getSampleLayer(), 1);
    EXPECT_EQ(world->editor()->getOscTabState(kOsc), 1);
    EXPECT_EQ(editorPage->getSelectedLayer(kOsc), 1) << "the sample editor shows the new last slot";
    EXPECT_TRUE(stacker->getRow(1)->isHighlighted());
    EXPECT_FALSE(stacker->getRow(2)->isHighlighted()) << "one highlighted row, the selected one";
    EXPECT_EQ(undoSteps(), steps + 1);

    // Deleting the soloed slot clears the solo.
    osc->setStackSolo(1);
    frame()->notify(nullptr, Notify::StackerSolochanged);
    pressDelete(1);
    EXPECT_EQ(osc->stackSlots[1], nullptr);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(osc->stackMutes[k], 0) << k;
    EXPECT_FALSE(stacker->getStrip()->isHandleVisible());
    EXPECT_FALSE(stacker->isOpen()) << "one sample left: the panel closes";
}

TEST_F(SampleStackerTest, ASoloLightsOnlyItsSAndTheHeldNoteSoundsOnlyItsSample)
{
    stack({"a", "b", "c"});
    core().setSoloMute(3, kOsc, -1, 1);  // the other oscillators keep quiet
    core().setEditorOpen(true);
    enginetest::HostBlocks host(512);
    // One block runs before the note arrives.
    host.process(core(), 512);
    // Note-on for key 60 at full velocity on the first channel. No note-off follows, so the same
    // voice sounds through all three measurements and has to pick up solo changes while it is
    // held.
    Ostra::MidiList notes({enginetest::midi(0, 0x90, 60, 127)});
    core().processMidi(notes);
    // Three blocks are rendered and ignored; the fourth is measured as the sum of both channels'
    // RMS.
    auto level = [&] {
        for (int b = 0; b < 3; ++b)
            host.process(core(), 512);  // the new mutes reach the voice and settle
        host.process(core(), 512);
        return testsupport::rms(host.channel(0).data(), 512) + testsupport::rms(host.channel(1).data(), 512);
    };
    // The reference with all three layers sounding. Later levels are divided by it, so the gain of
    // the signal path cancels out.
    const double all = level();
    ASSERT_GT(all, 0.001) << "the held note sounds";

    Merra::CSampleSoloButton* solo2 = stacker->getRow(2)->getSoloButton();
    // Unlike the delete button and the browser, the solo button acts on the very first click, even
    // though its row wasn't selected.
    click(middle(inRow(2, solo2->getViewSize())));  // selects the row and reaches the button
    EXPECT_EQ(stacker->getSelectedSlot(), 2);
    ASSERT_TRUE(osc->isStackSlotSoloed(2));
    for (int32_t k = 0; k < 3; ++k)
        EXPECT_EQ(stacker->getRow(k)->getSoloButton()->isOn(), k == 2) << k;

    // Pixels: the lit "S" in (255, 128, 125); the others in (161, 163, 193) at alpha 120.
    auto canvas = drawDisplay();
    // Returns two colours: the brightest pixel, taken as the core of the letter, and one near the
    // lower left corner, taken as the button's fill. The button's rectangle is first converted to
    // the coordinates the canvas was drawn in.
    auto brightestIn = [&](int32_t slot) {
        Merra::CSampleSoloButton* button = stacker->getRow(slot)->getSoloButton();
        CRect r = button->getViewSize();
        Merra::convertRectToAncestor(display->getParentView(), button, r);
        CColor best(0, 0, 0, 255);
        for (int y = int(r.top); y < int(r.bottom); ++y)
            for (int x = int(r.left); x < int(r.right); ++x) {
                const CColor px = canvas->at(x, y);
                if (px.red + px.green + px.blue > best.red + best.green + best.blue)
                    best = px;
            }
        return std::make_pair(best, canvas->at(int(r.left) + 1, int(r.bottom) - 2));
    };
    const auto [lit, litFill] = brightestIn(2);
    EXPECT_NEAR(lit.red, 255, 3);
    EXPECT_NEAR(lit.green, 128, 3);
    EXPECT_NEAR(lit.blue, 125, 3);
    for (int32_t k : {0, 1}) {
        SCOPED_TRACE(k);
        const auto [unlit, fill] = brightestIn(k);
        // The unlit text blended over the button's own fill.
        const double a = 120.0 / 255.0;
        EXPECT_NEAR(unlit.red, 161 * a + fill.red * (1 - a), 4);
        EXPECT_NEAR(unlit.green, 163 * a + fill.green * (1 - a), 4);
        EXPECT_NEAR(unlit.blue, 193 * a + fill.blue * (1 - a), 4);
    }

    // The output: only slot 2's sample (level 0.2 of 0.05 + 0.1 + 0.2).
    const double soloed = level();
    // 0.2 / 0.35 is about 0.57. Plain addition of the levels holds because the three sines share
    // frequency and phase.
    EXPECT_NEAR(soloed / all, 0.2 / 0.35, 0.05);
    // A second click on the lit button switches the solo off; no slot may stay muted.
    click(middle(inRow(2, solo2->getViewSize())));
    EXPECT_FALSE(osc->isStackSlotSoloed(2));
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(osc->stackMutes[k], 0) << k;
    EXPECT_NEAR(level() / all, 1.0, 0.05) << "switched off, every slot plays again";
    core().clearSoloMute();
}

TEST_F(SampleStackerTest, TheFirstClickOnAnUnselectedRowsBrowserOnlySelectsTheRow)
{
    stack({"a", "b"});
    ::CWaveTableBrowser* browser = stacker->getRow(1)->getBrowser();
    Merra::CCustomOptionMenu* menu = browser->getPopupMenu();
    // Cleared so that the count below covers this click alone.
    log->messages.clear();
    // The click lands on the browser, but the unselected row takes it: selection, highlight and
    // scope layer change while the pop-up stays shut.
    click(middle(inRow(1, browser->getViewSize())));
    EXPECT_EQ(stacker->getSelectedSlot(), 1);
    EXPECT_TRUE(stacker->getRow(1)->isHighlighted());
    EXPECT_FALSE(stacker->getRow(0)->isHighlighted());
    EXPECT_EQ(display->getScope()->getSampleLayer(), 1);
    EXPECT_EQ(log->count(Notify::SelectionChanged), 0) << "the page's own message stays in the stacker";
    EXPECT_EQ(menu->getOpenContainer(), nullptr) << "the browser did not get the click";

    // The same spot again, now that the row is selected.
    click(middle(inRow(1, browser->getViewSize())));
    ASSERT_NE(menu->getOpenContainer(), nullptr) << "the second click reaches the browser";
    menu->closePopup();
    EXPECT_EQ(stacker->getSelectedSlot(), 1);

    // A finished preset load selects slot 0 again.
    frame()->notify(nullptr, Notify::EndSetPreset);
    EXPECT_EQ(stacker->getSelectedSlot(), 0);
    EXPECT_TRUE(stacker->getRow(0)->isHighlighted());
    EXPECT_FALSE(stacker->getRow(1)->isHighlighted());
    EXPECT_EQ(display->getScope()->getSampleLayer(), 0);
}

TEST_F(SampleStackerTest, ACopyOfTheStripOwnsItsOwnHiddenBrowser)
{
    Merra::CGUIOscSampleStackerOpenCloseAdd* strip = stacker->getStrip();
    auto* copy = static_cast<Merra::CGUIOscSampleStackerOpenCloseAdd*>(strip->newCopy());
    ASSERT_NE(copy->getBrowser(), nullptr);
    EXPECT_NE(copy->getBrowser(), strip->getBrowser());
    EXPECT_EQ(copy->getBrowser()->getContentKinds(), ::CWaveTableBrowser::kKindSamples);
    // The strip's browser is read again after the copy is gone; had the two shared one, it would
    // have been released here.
    copy->forget();  // the copy frees its own; the strip's stays usable
    EXPECT_EQ(strip->getBrowser()->getContentKinds(), ::CWaveTableBrowser::kKindSamples);
}

}  // namespace samplestackertest
