// The oscillator sample editor page on the editor's own instance: the selector and the pages it
// shows as layers come and go and oscillators switch, drops, right clicks on a knob, the root
// shift dial's throttle on the test clock and its hint, the tune file written or not, and the
// conversion of a user sample into a library multisample with the overwrite question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "SampleEditorFixtures.h"
#include "CORE/TickCount.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/dnd/DragData.h"
#include "Controls/Merra_CDragContainer.h"
#include "source/editor/CFadingReadout.h"
#include "source/editor/CFrameHack.h"
#include "source/editor/osc/CSampleStackerButtons.h"
#include "support/ContentLocation.h"
#include "support/MessageBoxLookup.h"

namespace coscsampleeditortest {

using Merra::CPoint;
using Merra::CRect;

// Works the sample editor page as a user would, with clicks, drags, drops and menu choices, and
// reads the result from the visible pages, the oscillator's slots and the files on disk. Samples
// are loaded behind the page's back, so a test either shows the page afterwards or sends the
// change notification itself. Dialogs are answered by finding the topmost message box and clicking
// a caption. The conversion tests build on the same fixture and add a content location to write
// into. Time for the dial test is this tick, moved by hand, so the speed of the machine plays no
// part.
uint32_t sampleEditorTestTick = 1000;
// Installed by its address as the tick source, so it captures nothing and reads the tick from the
// namespace.
uint32_t sampleEditorTestClock() { return sampleEditorTestTick; }

// Binary mode keeps the \r\n of the tune file as it is on disk. A file that cannot be opened gives
// an empty string and no error, so a comparison with known text fails for a missing file too.
std::string readWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SampleEditorPageTest : public sampleeditortest::SampleEditorTest {
protected:
    CPoint middleOf(const CRect& r) const { return CPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0); }
    bool shows(const Merra::CView* view) const { return view->isVisible(); }
    // Which pages show: "M" for the main page, then one digit per layer page.
    std::string shownPages() const
    {
        // The place in the string is fixed: first the main page, then layers 0 to 3. Layer page 2
        // on its own reads "---2-", and two pages shown at once would be seen as well.
        std::string out = shows(page->getMainPage()) ? "M" : "-";
        for (int32_t n = 0; n < 4; ++n)
            out += shows(page->getLayerPage(n)) ? char('0' + n) : '-';
        return out;
    }
    // Clicks through the window at the button's middle, so the selector must be visible and laid
    // out before this is called.
    void clickSelectorButton(bool layer)
    {
        Merra::CEditorPageSelector* selector = page->getPageSelector();
        const CPoint at = middleOf(layer ? selector->getLayerButton() : selector->getGlobalButton());
        click(selector, at.x, at.y);
    }
    // Null when no box is open, so callers check the result before they answer it.
    Merra::CBasicMessageBox* topBox() { return testsupport::topMessageBox(frame()); }
    void answer(Merra::CBasicMessageBox* box, const char* caption)
    {
        CPoint at;
        // A failed assertion leaves this helper and not the test that called it; the test goes on
        // with its box unanswered.
        ASSERT_TRUE(testsupport::messageBoxButtonCentre(box, caption, at)) << caption;
        send(gui::RawInput::kButtonPress, at, 0, 1);
        send(gui::RawInput::kButtonRelease, at, gui::kXButton1Mask, 1);
        editortest::paintOnce(*frame());
    }
    // A point of the page's background, away from every control.
    CPoint background() const { return CPoint(720, 334); }
};

// Follows one selection through a growing and a shrinking stack. The page mode and the selected
// layer are separate state: the mode survives the deletion while the layer has to move.
TEST_F(SampleEditorPageTest, TheSelectorFollowsTheStackAndARemovedSelectedLayerFallsBack)
{
    loadStack({4410});
    showPage(0);
    EXPECT_FALSE(page->getPageSelector()->isVisible()) << "one layer: no selector";
    EXPECT_EQ(page->getSelectedLayer(0), 0);
    EXPECT_EQ(shownPages(), "M----");

    loadStack({4410, 4410, 4410});
    // The stack was replaced while the page was open, and the page learns of it from this message.
    // The selector's count and names are read after it.
    frame()->notify(nullptr, Notify::OscSampleChanged);
    Merra::CEditorPageSelector* selector = page->getPageSelector();
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->getPageCount(), 3);
    // The name counts slots from 1 and appends the sample's title, whose own numbers count from 0:
    // page 2 is slot 3 with the file osc0layer2.
    EXPECT_EQ(selector->getPageName(2), "SLOT 3: osc0layer2");
    // Selecting the layer does not bring up its page; the click on the layer button does, by
    // changing the mode.
    page->selectStackerSample(2);
    clickSelectorButton(true);
    EXPECT_EQ(page->getPageMode(), 1);
    EXPECT_EQ(selector->getActiveButton(), 1);
    EXPECT_EQ(shownPages(), "---2-");

    // Layer 2 was selected and layers 0 and 1 remain, so the selection drops to 1, the highest
    // index left. The page stays in layer mode and shows that layer.
    Merra::CDeleteButton::deleteStackSlot(&core(), 0, 2, frame());
    frame()->notify(nullptr, Notify::OscSampleChanged);
    EXPECT_EQ(selector->getPageCount(), 2);
    EXPECT_EQ(page->getSelectedLayer(0), 1) << "the last layer left";
    EXPECT_EQ(selector->getActiveButton(), -1) << "neither button lit until the next click";
    EXPECT_EQ(shownPages(), "--1--");

    // A click on the global button ends the state in which neither button is lit and brings the
    // main page back.
    clickSelectorButton(false);
    EXPECT_EQ(page->getPageMode(), 0);
    EXPECT_EQ(selector->getActiveButton(), 0);
    EXPECT_EQ(shownPages(), "M----");
}

TEST_F(SampleEditorPageTest, EachOscillatorKeepsItsLayerAndAnUnstackedOneShowsTheMainPage)
{
    loadStack({4410, 4410, 4410}, 0);
    loadStack({4410}, 1);
    showPage(0);
    page->selectStackerSample(2);
    clickSelectorButton(true);
    EXPECT_EQ(shownPages(), "---2-");
    EXPECT_EQ(page->getLayerDisplay(2)->getOscillator(), 0);

    // The mode stays at 1 through the switch. Oscillator 1 has a single layer and so shows the
    // main page, and the later switch back finds layer 2 without a further click.
    page->switchParameters(1);
    EXPECT_EQ(shownPages(), "M----") << "not stacked: the main page whatever the mode";
    EXPECT_EQ(page->getMainDisplay()->getOscillator(), 1);
    // The dial object stays and its parameter is exchanged, so a pointer to the parameter taken
    // before a switch belongs to the other oscillator.
    EXPECT_EQ(page->getRootShiftDial(-1)->getKnobParameter(), parameter(Merra::COscSampleEditorContainer::kRootShift, 1))
        << "the dials follow the oscillator";
    page->switchParameters(0);
    EXPECT_EQ(shownPages(), "---2-") << "layer 2 again";

    // Showing the editor names the oscillator in the sender's place.
    page->notify(reinterpret_cast<Merra::CBaseObject*>(intptr_t(1)), Notify::ShowOSCSampleEditor);
    // The sender was the number 1 cast to a pointer and not the address of an object, so the
    // receiver of this message must not dereference it.
    EXPECT_EQ(page->getOscillator(), 1);
    EXPECT_EQ(shownPages(), "M----");
}

TEST_F(SampleEditorPageTest, ADroppedWavOfAnyCaseLoadsAndOtherFilesGoToTheContainer)
{
    loadStack({4410});
    showPage(0);
    // The extension is in capitals on purpose, since the drop has to accept it in any case. The
    // 22050 frames make the 500 ms expected of the display below.
    const std::string wav = sampleeditortest::writeSampleEditorWav(folder, "loop.WAV", 22050);
    gui::MemoryDragData data;
    data.addFile(wav.c_str());
    Merra::CDragContainer drag(&data);
    CPoint at = background();
    EXPECT_TRUE(page->onDrop(&drag, at));
    ASSERT_NE(osc()->stackSlots[0], nullptr);
    EXPECT_EQ(std::filesystem::path(osc()->stackSlots[0]->path).filename(), "loop.WAV");
    // The test sends no notification here, so the drop itself must have brought the display up to
    // date.
    EXPECT_NEAR(page->getMainDisplay()->getSampleLength(), 500.0f, 0.1f) << "the display read the new sample";

    const std::filesystem::path sfz = folder / "kit.sfz";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is dropped.
    std::ofstream(sfz) << "<region> sample=loop.WAV\n";
    gui::MemoryDragData other;
    other.addFile(sfz.string().c_str());
    Merra::CDragContainer otherDrag(&other);
    EXPECT_FALSE(page->onDrop(&otherDrag, at)) << "the container's own handling: nothing takes it";
    // The refused drop must leave the slot as the first one filled it.
    EXPECT_EQ(std::filesystem::path(osc()->stackSlots[0]->path).filename(), "loop.WAV");
}

TEST_F(SampleEditorPageTest, ARightClickOnAKnobOpensNoPageMenu)
{
    loadStack({4410});
    showPage(0);
    // The page's own background opens the user sample's menu; without a library folder to
    // convert into it says so.
    press(page, background().x, background().y, 0, 3);
    // The press was made with button 3 on the page itself, which shows that the menu does open
    // there; without that, the check on the knob would prove nothing.
    ASSERT_NE(page->getImportMenu(), nullptr);
    EXPECT_NE(page->getImportMenu()->getOpenContainer(), nullptr);
    ASSERT_EQ(page->getImportMenu()->getNbEntries(), 1);
    EXPECT_FALSE(page->getImportMenu()->getEntry(0)->isEnabled());
    page->getImportMenu()->closePopup();
    release(page, background().x, background().y, gui::kXButton3Mask, 3);
    editortest::paintOnce(*frame());
    // The check at the end reads the same container, so it has to be null before the dial is
    // clicked.
    ASSERT_EQ(page->getImportMenu()->getOpenContainer(), nullptr);

    Merra::CRootShiftDial* dial = page->getRootShiftDial(-1);
    const CPoint at = middleOf(dial->getViewSize());
    press(dial, at.x, at.y, 0, 3);
    release(dial, at.x, at.y, gui::kXButton3Mask, 3);
    // Neither of the page's two context menus may open, whichever kind of sample is loaded.
    EXPECT_EQ(page->getTuneMenu()->getOpenContainer(), nullptr);
    EXPECT_EQ(page->getImportMenu()->getOpenContainer(), nullptr) << "the knob keeps the click";
}

TEST_F(SampleEditorPageTest, AFastRootShiftDragAppliesOneChangePerTwentyMillisecondsAndShowsTheIndex)
{
    // A multisample file of four zones: shift indices -2..2.
    auto made = std::make_unique<CMultiSample>();
    for (int32_t root : {48, 55, 60, 67}) {
        const std::string wav = sampleeditortest::writeSampleEditorWav(folder, "z" + std::to_string(root) + ".wav", 4410);
        made->loadSampleFile(wav.c_str());
        // The root is set on the zone just added, which is the last in the list.
        made->zones.back()->rootKey = root;
    }
    // Roots and indices are written by hand, so both must be in place before the key map is built
    // from the zones.
    for (size_t i = 0; i < made->zones.size(); ++i)
        made->zones[i]->index = int32_t(i);
    made->buildKeyMap();
    const std::string qvms = (folder / "four.qvms").string();
    made->save(qvms.c_str());
    ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(0, qvms.c_str(), 0, -1, -1, 2).code, 0);
    osc()->setGeneratorMode(1);
    ASSERT_EQ(osc()->stackSlots[0]->zones.size(), 4u);
    showPage(0);

    // Time stands still from here until the tick is moved, so all twelve drags below fall at 5000.
    Merra::installTickCountSource(&sampleEditorTestClock);
    sampleEditorTestTick = 5000;
    Merra::CRootShiftDial* dial = page->getRootShiftDial(-1);
    EXPECT_EQ(dial->shiftIndexOf(0.0), -2);
    EXPECT_EQ(dial->shiftIndexOf(1.0), 2);
    const CPoint at = middleOf(dial->getViewSize());
    // Changes are counted from this value, as the dial may have applied some before the drag.
    const int32_t before = dial->getAppliedChanges();
    press(dial, at.x, at.y);
    // Twelve steps make 120 pixels upwards. The first change is applied, and those after it come
    // too early and are held back.
    for (int32_t step = 1; step <= 12; ++step)
        dragTo(dial, at.x, at.y - 10.0 * step);  // all at one tick
    EXPECT_LE(dial->getAppliedChanges() - before, 1) << "within 20 ms at most one change";
    EXPECT_EQ(dial->getAppliedChanges() - before, 1);
    const int32_t applied = dial->getLastShiftIndex();
    auto* hack = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(hack, nullptr);
    const std::string hint = hack->getReadout()->getText();
    // The hint follows the dial's present value and not the last index applied, so it keeps up
    // with the mouse while the engine lags behind.
    EXPECT_EQ(hint, "ROOT SHIFT: " + std::to_string(dial->shiftIndexOf(dial->dial->getValue())));

    // 25 ms is past the limit of 20, so the next move applies at once. It goes from 120 pixels
    // above the press to 150 below, far enough to land on another index.
    sampleEditorTestTick += 25;
    dragTo(dial, at.x, at.y + 150.0);
    EXPECT_EQ(dial->getAppliedChanges() - before, 2) << "the next change after 20 ms applies";
    EXPECT_NE(dial->getLastShiftIndex(), applied);
    EXPECT_EQ(dial->getLastShiftIndex(), dial->shiftIndexOf(dial->dial->getValue()));
    release(dial, at.x, at.y + 150.0);
    // The tick source is shared by the whole process, so the test's clock is taken out again at
    // the end.
    Merra::installTickCountSource(nullptr);
}

TEST_F(SampleEditorPageTest, TheTuneFileIsWrittenOnOkAndNotOnCancel)
{
    const std::string wav = sampleeditortest::writeSampleEditorWav(folder, "tuned.wav", 4410);
    std::unique_ptr<CMultiSample> made(CMultiSample::createFromFile(wav.c_str(), nullptr));
    ASSERT_NE(made, nullptr);
    const std::filesystem::path qvms = folder / "tuned.qvms";
    made->save(qvms.string().c_str());
    ASSERT_EQ(core().getPresetHolder()->loadOscillatorSample(0, qvms.string().c_str(), 0, -1, -1, 2).code, 0);
    osc()->setGeneratorMode(1);
    showPage(0);
    // Takes values in the parameter's own unit, such as 12 for a transposition, and converts them,
    // as the parameter is set by its normalized value.
    const auto setPlain = [&](int32_t index, double plain) {
        Ostra::IPluginParameter* p = parameter(index);
        p->setNormalized(p->toNormalized(plain), 4);
    };
    setPlain(Merra::COscSampleEditorContainer::kGain, 0.0);
    setPlain(Merra::COscSampleEditorContainer::kTranspose, 12.0);
    // Transpose and fine tune end up in one number in the file: 12 + 0.5 is written as 12.50.
    setPlain(Merra::COscSampleEditorContainer::kFineTune, 0.5);
    // The suffix goes after the full file name, so tuned.qvms gets tuned.qvms.tune.
    const std::filesystem::path tune = folder / "tuned.qvms.tune";

    // CANCEL has to come first: after an OK the file would exist, and its absence could no longer
    // be checked.
    for (const char* button : {"CANCEL", "OK"}) {
        SCOPED_TRACE(button);
        press(page, background().x, background().y, 0, 3);
        Merra::CCustomOptionMenu* menu = page->getTuneMenu();
        ASSERT_NE(menu->getOpenContainer(), nullptr) << "a multisample file: the tune menu";
        EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Save tune-file");
        menu->choose(0, nullptr);
        menu->closePopup();
        release(page, background().x, background().y, gui::kXButton3Mask, 3);
        // Choosing the entry opens a question instead of writing at once. The box is looked up
        // after the menu is closed and the button released.
        Merra::CBasicMessageBox* box = topBox();
        ASSERT_NE(box, nullptr);
        answer(box, button);
        if (std::string(button) == "CANCEL") {
            EXPECT_FALSE(std::filesystem::exists(tune)) << "nothing written";
        }
    }
    // Compares the bytes, line ends and last line included; the file can only come from the second
    // round.
    EXPECT_EQ(readWholeFile(tune), "TRANSPOSE=12.50\r\nGAIN=0.00\r\n");
}

// A content location with one folder expansion, made before the editor opens.
class SampleConversionTest : public SampleEditorPageTest {
protected:
    // As a member it is built before gtest calls SetUp and destroyed after TearDown, so it
    // outlives whatever those two open and close.
    testsupport::ContentLocation location;

    // The import menu's folder entry of the expansion "Mine", chosen.
    void chooseLibraryFolder()
    {
        // Walks three levels: the convert entry, its submenu of expansions, then the folders of
        // the first one. Every level is checked before it is used, but a failure leaves this
        // helper and not the test.
        press(page, background().x, background().y, 0, 3);
        Merra::CCustomOptionMenu* menu = page->getImportMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_GE(menu->getNbEntries(), 1);
        EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Convert multisample");
        Merra::COptionMenu* byExpansion = menu->getSubMenu(0);
        ASSERT_NE(byExpansion, nullptr);
        auto* mine = dynamic_cast<Merra::CCustomOptionMenu*>(byExpansion->getSubMenu(0));
        ASSERT_NE(mine, nullptr);
        ASSERT_GE(mine->getNbEntries(), 2);
        // The choice is made on the innermost menu, while closing the outermost one ends the
        // popup.
        mine->choose(1, nullptr);
        menu->closePopup();
        release(page, background().x, background().y, gui::kXButton3Mask, 3);
    }
};

TEST_F(SampleConversionTest, AUserWavBecomesALibraryMultisampleAndAnExistingFileIsAskedFor)
{
    // The one small file is there to make the folder samples/Keys exist, which the menu can then
    // offer. The scan must run before the menu is opened.
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nSamples=/samples\r\n", {{"samples/Keys/k", "x"}});
    location.scan();
    loadStack({4410});
    // A root key set by hand, so that finding 64 after the conversion shows it was carried over.
    zoneOf(0)->rootKey = 64;
    showPage(0);
    // The import menu belongs to user samples, so the layer must count as one before the menu is
    // opened.
    ASSERT_TRUE(core().getPresetHolder()->hasCustomSample(0, 0));
    chooseLibraryFolder();
    // The new file takes the title of the sample, osc0layer0, and goes into the chosen folder.
    const std::filesystem::path written = location.expansions() / "Mine.qvxp" / "samples" / "Keys" / "osc0layer0.qvms";
    ASSERT_TRUE(std::filesystem::is_regular_file(written));
    // Read from the slot again after the conversion, since the slot has been given another sample.
    CMultiSample* sample = osc()->stackSlots[0];
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(std::filesystem::path(sample->path).filename(), "osc0layer0.qvms") << "assigned";
    EXPECT_TRUE(sample->isMultisample);
    ASSERT_NE(zoneOf(0), nullptr);
    EXPECT_EQ(zoneOf(0)->rootKey, 64) << "the layer's root key";

    // The same title again: the existing file is asked for; Cancel leaves it as it was.
    loadStack({2205});
    showPage(0);
    // The source now has 2205 frames instead of 4410 under the same title, so writing over the
    // file would change its bytes. It is known to exist from the check above, so this text is not
    // empty.
    const std::string before = readWholeFile(written);
    chooseLibraryFolder();
    Merra::CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr) << "asked first";
    // Cancelling must stop both steps, the writing and the assignment: the file stays the same and
    // the layer is still a user sample.
    answer(box, "Cancel");
    EXPECT_EQ(readWholeFile(written), before) << "byte for byte";
    EXPECT_TRUE(core().getPresetHolder()->hasCustomSample(0, 0)) << "nothing assigned";

    // With its file deleted the user sample offers only the disabled entry.
    std::filesystem::remove(folder / "osc0layer0.wav");
    press(page, background().x, background().y, 0, 3);
    Merra::CCustomOptionMenu* menu = page->getImportMenu();
    // Nobody told the page that the file is gone, so its state is looked at when the menu opens
    // and not kept from an earlier time.
    ASSERT_EQ(menu->getNbEntries(), 1);
    EXPECT_STREQ(menu->getEntry(0)->getTitleText(), "Convert to Multisample");
    EXPECT_FALSE(menu->getEntry(0)->isEnabled());
    menu->closePopup();
    release(page, background().x, background().y, gui::kXButton3Mask, 3);
}

TEST_F(SampleConversionTest, AFailedSaveWritesNothingSaysWhyAndAssignsTheSourceAgain)
{
    location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nSamples=/samples\r\n", {{"samples/Keys/k", "x"}});
    location.scan();
    loadStack({4410});
    showPage(0);
    // The folder goes between the menu's listing and the choice.
    press(page, background().x, background().y, 0, 3);
    // The steps of chooseLibraryFolder are written out here because the folder has to vanish
    // between opening the menu and choosing from it.
    Merra::CCustomOptionMenu* menu = page->getImportMenu();
    ASSERT_NE(menu, nullptr);
    Merra::COptionMenu* byExpansion = menu->getSubMenu(0);
    ASSERT_NE(byExpansion, nullptr);
    auto* mine = dynamic_cast<Merra::CCustomOptionMenu*>(byExpansion->getSubMenu(0));
    ASSERT_NE(mine, nullptr);
    ASSERT_GE(mine->getNbEntries(), 2);
    const std::filesystem::path keys = location.expansions() / "Mine.qvxp" / "samples" / "Keys";
    // Removes the folder with its contents, so the entry chosen next names a place that no longer
    // exists.
    std::filesystem::remove_all(keys);
    mine->choose(1, nullptr);
    menu->closePopup();
    release(page, background().x, background().y, gui::kXButton3Mask, 3);

    EXPECT_FALSE(std::filesystem::exists(keys / "osc0layer0.qvms")) << "nothing written";
    auto* hack = dynamic_cast<CFrameHack*>(frame());
    ASSERT_NE(hack, nullptr);
    // Looking backwards from position 0 finds the text at the very start or not at all. The rest
    // of the message is left open and printed on failure.
    EXPECT_EQ(std::string(hack->getReadout()->getText()).rfind("cannot write", 0), 0u) << hack->getReadout()->getText();
    // A failed save may not cost the user the sample: the page still names the WAV as its source,
    // and the slot holds it again.
    EXPECT_EQ(std::filesystem::path(page->getSourcePath()).filename(), "osc0layer0.wav") << "the source stays";
    ASSERT_NE(osc()->stackSlots[0], nullptr);
    EXPECT_EQ(std::filesystem::path(osc()->stackSlots[0]->path).filename(), "osc0layer0.wav") << "assigned again";
}

}  // namespace coscsampleeditortest
