// The editor's own freeform and resampler page on the built factory skin in a fake window: its
// control sets by source kind, the increment menu and the custom window's text box, the sync
// buttons, the envelope source's show callback, presets between oscillators and dropped files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Controls/Merra_AnimKnob.h"
#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "FreeformFixtures.h"
#include "framework/IPluginParameter.h"
#include "lib/Merra_CSkinFile.h"
#include "platform/gui/dnd/DragData.h"
#include "support/FakeTextField.h"
#include "source/editor/CDynamicTabView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CInvisibleButton.h"
#include "source/editor/browsers/CPresetBrowser.h"
#include "source/editor/drumkit/CDrumKitSampleEditorContainer.h"
#include "source/editor/freeform/COscFreeformEditorContainer.h"
#include "source/editor/freeform/CSpecialTextEdit.h"
#include "source/editor/freeform/FreeformEngineWrites.h"
#include "source/editor/granular/CGranularEditorContainer.h"
#include "source/editor/modmatrix/CLFOSyncButtonBar.h"
#include "source/editor/presets/ModulePresetKind.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/sample/COscSampleEditorContainer.h"
#include "source/editor/spectral/CSpectralEditor.h"
#include "source/editor/widgets/CModulationSourceDropper.h"
#include "source/engine/CoreNotifications.h"
#include "source/files/QrvlWavetableFile.h"
#include "source/files/WavWriter.h"
#include "source/files/wavetable_data_t.h"
#include "source/modmatrix/CModHandler.h"
#include "source/modmatrix/ModRecords.h"
#include "support/TestSupport.h"

namespace {

using Merra::COscFreeformEditorContainer;

// The tests here drive the page that the open editor built, so a change to the editor's builder
// shows up in them as well as a change to the page. They count on the page being visible on the
// first centre tab and on no other view taking its mouse events, which SetUp arranges.
class FreeformPageTest : public freeformtest::FreeformViewsTest {
protected:
    FreeformPageTest() { ownViews = false; }

    // The text field maker goes in before the base class sets up, so it is already there for
    // whatever is built then. A failed ASSERT in here makes gtest skip the test body, so the tests
    // use the page without checking it for null.
    void SetUp() override
    {
        auto owned = std::make_unique<gui::FakeTextFields>();
        // The raw pointer has to be taken before the move, since the unique_ptr is empty
        // afterwards. The installed maker then belongs to the gui layer, and this pointer must not
        // be used once TearDown has replaced it.
        fields = owned.get();
        gui::installTextFieldMaker(std::move(owned));
        FreeformViewsTest::SetUp();
        folder = testsupport::makeTemporaryFolder("freeform-page");
        page = world->editor()->pages.wavetableEditor;
        ASSERT_NE(page, nullptr);
        // The sample overlay the page shows with the table sets; one of the test's own where
        // the builder made none.
        if (!page->getWavetableSampleOverlay()) {
            sampleOverlay = new Merra::CWavetableSampleOverlay(Merra::getSkinFile()->freeformLayout.overlay_pos,
                                                               frame(), &core());
            frame()->addView(sampleOverlay);
            page->setWavetableSampleOverlay(sampleOverlay);
        }
        // The page alone on the "EDITOR" tab, in front of what the window shows.
        CQuorvelEditor::PageViews& pages = world->editor()->pages;
        pages.centerTabs->selectTab(0);
        // A window need not have all of these pages, hence the null test. The ones it has are
        // hidden because they would otherwise stay visible along with the page.
        for (Merra::CView* other : {static_cast<Merra::CView*>(pages.spectralEditor),
                                    static_cast<Merra::CView*>(pages.sampleEditor),
                                    static_cast<Merra::CView*>(pages.drumKitSampleEditor),
                                    static_cast<Merra::CView*>(pages.granularEditor)})
            if (other)
                other->setVisible(false);
        // The tests press at frame coordinates. With the mouse switched off for the overlays and
        // their switch, those presses reach the page's own controls even where an overlay covers
        // them.
        for (Merra::CView* overlay : {static_cast<Merra::CView*>(pages.resamplerOverlay),
                                      static_cast<Merra::CView*>(pages.resamplerOverlaySwitch),
                                      static_cast<Merra::CView*>(page->getWavetableSampleOverlay())})
            if (overlay)
                overlay->setMouseEnabled(false);
        page->setVisible(true);
        // This looks at the parents too, so it fails if the tab holding the page is not the
        // selected one.
        ASSERT_TRUE(page->isVisibleInHierarchy());
    }
    // The steps run in the reverse order of SetUp: the base class finishes while the fake text
    // fields are still installed, and only then are they taken out.
    void TearDown() override
    {
        FreeformViewsTest::TearDown();
        gui::installTextFieldMaker(nullptr);
        // With an error code given, remove_all reports a failure through it and does not throw, so
        // a file that cannot be deleted does not fail the test.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // The page on that oscillator with its source kind.
    void showOscillator(int32_t index, int32_t sourceKind)
    {
        // The kind is set first because the page picks its control set from it while switching.
        // Calling this again with the same oscillator therefore also serves to refresh the page
        // after a change of kind.
        core().getOscillator(index)->setWaveSourceKind(sourceKind);
        page->switchParameters(index);
    }
    CWaveTableProcessor* processorOf(int32_t index) { return core().getOscillator(index)->tableProcessor.get(); }
    // The oscillator is the one the page shows at the moment of the call. A pointer fetched before
    // a switch keeps naming the former oscillator's parameter, so fetch it after showOscillator.
    Ostra::IPluginParameter* parameterOf(int32_t index) { return core().getModuleParameter(3, page->getOscillator(), index); }
    double plain(int32_t index)
    {
        Ostra::IPluginParameter* p = parameterOf(index);
        return p->fromNormalized(p->getNormalized());
    }
    // A view's rectangle in frame coordinates.
    Merra::CRect inFrame(const Merra::CView* view) const
    {
        // The conversion starts at the parent and ends at a null ancestor, which stands for the
        // frame. The result can be handed to press and release as it is.
        Merra::CRect r = view->getViewSize();
        Merra::convertRectToAncestor(nullptr, view->getParentView(), r);
        return r;
    }
    // Returns the entry's position, which is what choose() takes, and -1 if no entry has the tag.
    // The custom window's entry also has the tag -1, so entryWithTag(-1) is a real search and not
    // an error value passed on.
    int32_t entryWithTag(int32_t tag) const
    {
        Merra::CCustomOptionMenu* menu = page->getIncrementMenu();
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (!menu->getEntry(i)->isSeparator() && menu->getEntry(i)->getTag() == tag)
                return i;
        return -1;
    }
    std::string currentIncrementText() const
    {
        // Both the entry and its title may be null, and a std::string must not be built from a
        // null pointer, so either case gives an empty text.
        Merra::CMenuItem* entry = page->getIncrementMenu()->getCurrent();
        return entry && entry->getTitle() ? entry->getTitle() : "";
    }
    // The resample set with the custom window chosen, the box showing that number.
    void showCustomWindow(int32_t window)
    {
        showOscillator(0, 2);
        // The size is stored before the custom entry is chosen, so that the box comes up with this
        // number and a later edit or drag starts from it.
        processorOf(0)->setWindowSize(window);
        page->getIncrementMenu()->choose(entryWithTag(-1), nullptr);
        ASSERT_TRUE(page->getIncrementTextBox()->isVisible());
    }

    gui::FakeTextFields* fields = nullptr;
    // The editor owns the page, so the pointer goes stale when the editor closes, even if it is
    // opened again.
    COscFreeformEditorContainer* page = nullptr;
    // Stays null when the builder already made an overlay; tests get the overlay from the page,
    // which is right in both cases.
    Merra::CWavetableSampleOverlay* sampleOverlay = nullptr;
    std::filesystem::path folder;
};

// The masks are bit sets, and a control shows when it shares a bit with the shown set. One with
// mask 12 would appear for kinds 2 and 3 (12 & 4 = 4, 12 & 8 = 8) but not for kind 1 (12 & 1 = 0).
// The row order matters: kind 0 is expected to show 8 because kind 3 came just before it.
TEST_F(FreeformPageTest, EachSourceKindShowsItsControlSetAndAPlainShapeKeepsThePreviousOne)
{
    struct Row {
        int32_t sourceKind;
        int32_t shownMask;
        bool freeformSwitch;
        bool overlayShown;
    };
    // In order: kind 0 follows the wavetable set and keeps it.
    const Row rows[] = {{1, 1, true, false}, {2, 4, false, true}, {3, 8, false, true}, {0, 8, false, false}};
    ASSERT_FALSE(page->getElements().empty());
    Merra::CWavetableSampleOverlay* overlay = page->getWavetableSampleOverlay();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sourceKind);
        showOscillator(5, row.sourceKind);
        EXPECT_EQ(page->getShownSet(), row.shownMask);
        int32_t shown = 0;
        for (const COscFreeformEditorContainer::Element& element : page->getElements()) {
            // The window box shows only while the custom window is chosen.
            const bool box = element.view == page->getIncrementTextBox();
            EXPECT_EQ(element.view->isVisible(), (element.mask & row.shownMask) != 0 && !box)
                << element.view->getClassName() << " mask " << element.mask;
            shown += element.view->isVisible() ? 1 : 0;
        }
        // The comparison above would also hold if the masks matched next to nothing, so at least
        // four controls must really be on screen.
        EXPECT_GT(shown, 3);
        EXPECT_EQ(page->getFreeformSwitch()->isVisible(), row.freeformSwitch);
        EXPECT_EQ(page->getWavetableSwitch()->isVisible(), !row.freeformSwitch);
        EXPECT_EQ(page->getDropper()->isVisible(), !row.freeformSwitch);
        // This is where kind 0 differs from kind 3: the control set is the same, but the sample
        // overlay goes away.
        EXPECT_EQ(overlay->isShowing(), row.overlayShown);
    }
    // The browser holds the kind's presets.
    showOscillator(5, 1);
    // The comparison is by address: the browser must hold the page's own preset object for the
    // kind, so that saving and loading go through it.
    EXPECT_EQ(page->getPresetBrowser()->getPresetInterface(), &page->getFreeformPresets());
    showOscillator(5, 2);
    EXPECT_EQ(page->getPresetBrowser()->getPresetInterface(), &page->getResamplerPresets());
    // Hidden, the page shows none of its controls; shown again, the set comes back.
    page->setVisible(false);
    EXPECT_FALSE(page->getIndexDial()->isVisible());
    page->setVisible(true);
    // The last oscillator shown has kind 2, so the index dial must return while the wave editor,
    // which belongs to the freeform set, stays hidden. Showing the page must not simply turn on
    // all its children.
    EXPECT_TRUE(page->getIndexDial()->isVisible());
    EXPECT_FALSE(page->getWaveEditor()->isVisible());
}

// Choosing the custom entry stores the key -1 for two of the table kinds and 2048 for a wavetable
// file. The first row shows that the key alone does not decide about the box: -1 is stored there
// too, yet the box stays hidden because the table kind is not 1.
TEST_F(FreeformPageTest, CustomShowsTheWindowBoxOnlyForAResampledSampleAndTheMenuFollowsTheKey)
{
    struct Row {
        const char* name;
        int32_t tableKind;
        int32_t storedKey;
        bool boxShown;
    };
    const Row rows[] = {{"freeform processor", 0, -1, false},
                        {"resampled sample", 1, -1, true},
                        {"wavetable file", 2, 2048, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        showOscillator(1, 2);
        // Written straight into the processor after the switch, so the page is not told. The menu
        // choice that follows has to read the table kind for itself.
        processorOf(1)->tableKind = row.tableKind;
        page->getIncrementMenu()->choose(entryWithTag(-1), nullptr);
        EXPECT_EQ(processorOf(1)->baseKey, row.storedKey);
        EXPECT_EQ(page->getIncrementTextBox()->isVisible(), row.boxShown);
        // Only the number shows while the custom window is on.
        EXPECT_EQ(page->getIncrementMenu()->getFontColor().alpha, row.boxShown ? 0 : 255);
        // Back to a resampled sample, so that the next row's showOscillator starts from the same
        // state and the key checks after the loop run on that kind.
        processorOf(1)->tableKind = 1;
    }

    // A key with an entry makes it current; 2048 has none, so the entry stays.
    showOscillator(1, 2);
    page->getIncrementMenu()->choose(entryWithTag(24), nullptr);
    EXPECT_EQ(processorOf(1)->baseKey, 24);
    EXPECT_EQ(currentIncrementText(), "C2");
    // The key is changed behind the page's back; the menu takes it over when switchParameters
    // reads the processor again.
    processorOf(1)->baseKey = 40;
    page->switchParameters(1);
    EXPECT_EQ(currentIncrementText(), "E1");
    processorOf(1)->baseKey = 2048;
    page->switchParameters(1);
    EXPECT_EQ(currentIncrementText(), "E1");
    EXPECT_EQ(page->getIncrementMenu()->getOptionInt(), 12) << "twelve entries per column";
}

// A typed number is kept within 128 to 4096: 50 becomes 128, 9000 becomes 4096 and 1000 stays.
// Text without a number ends at the lower limit, not at the previous value.
TEST_F(FreeformPageTest, TypedWindowsAreClampedAndWrittenBack)
{
    showCustomWindow(600);
    Merra::CSpecialTextEdit* box = page->getIncrementTextBox();
    const Merra::CRect r = inFrame(box);
    const double x = r.left + r.getWidth() / 2, y = r.top + r.getHeight() / 2;
    struct Row {
        const char* typed;
        int32_t stored;
    };
    int32_t previous = 600;
    // The rows build on each other, since every row starts with the size the one before it stored.
    // That is what previous stands for.
    for (const Row& row : {Row{"50", 128}, Row{"9000", 4096}, Row{"abc", 128}, Row{"1000", 1000}}) {
        SCOPED_TRACE(row.typed);
        // Press, release and a second press at the same point open the box for typing. A single
        // press is the start of a drag, as the next test uses it.
        press(x, y);
        send(gui::RawInput::kButtonRelease, x, y, gui::kXButton1Mask, 1, 50);
        send(gui::RawInput::kButtonPress, x, y, 0, 1, 50);
        ASSERT_TRUE(box->isEditing());
        // The old number has to be replaced, not added to. If 1000 were joined to the 128 already
        // there, the result would be far above the limit and 4096 would be stored.
        fields->press('A', 0x4);
        fields->type(row.typed);
        // The size must not follow the typing, because the first digits of a longer number would
        // be clamped on the way: the 1 of 1000 would already give 128.
        EXPECT_EQ(processorOf(0)->windowSize, previous) << "keystrokes alone store nothing";
        fields->press(0x0D);
        // The button of the second press has been down during the typing. It is let go here so
        // that the next row begins with a fresh press.
        release(x, y);
        EXPECT_FALSE(box->isEditing());
        EXPECT_EQ(processorOf(0)->windowSize, row.stored);
        // The box shows the stored number and not the typed one, so after 50 it reads 128.
        EXPECT_EQ(std::string(box->getText()), std::to_string(row.stored));
        previous = row.stored;
    }
}

// Three pixels make one step and a remainder counts for nothing: 2 pixels from 200 leave 200, 3
// give 201 and 30 give 210. The limits are those of typing: 4090 plus 10 steps would be 4100 and
// stops at 4096, and 130 minus 10 would be 120 and stops at 128.
TEST_F(FreeformPageTest, DragsMoveTheWindowByOneEveryThreePixelsUpToTheLimit)
{
    showCustomWindow(200);
    Merra::CSpecialTextEdit* box = page->getIncrementTextBox();
    const Merra::CRect r = inFrame(box);
    const double x = r.left + r.getWidth() / 2, y = r.top + r.getHeight() / 2;
    struct Row {
        int32_t start;
        double pixelsUp;
        int32_t stored;
    };
    const Row rows[] = {{200, 2, 200}, {200, 3, 201}, {200, 30, 210}, {4090, 30, 4096}, {130, -30, 128}};
    for (const Row& row : rows) {
        // One number names the row by both values: a start of 200 and 3 pixels give 3200.
        SCOPED_TRACE(row.start + row.pixelsUp * 1000);
        processorOf(0)->setWindowSize(row.start);
        // Setting the size on the processor does not go through the page, so the box is brought up
        // to date before the drag; otherwise it could still hold the last row's number.
        page->updateIncrementDisplay();
        press(x, y);
        // Frame coordinates grow downwards, so moving up means a smaller y. The release comes at
        // the same point and adds no further movement.
        moveTo(x, y - row.pixelsUp);
        release(x, y - row.pixelsUp);
        EXPECT_EQ(processorOf(0)->windowSize, row.stored);
        EXPECT_EQ(std::string(box->getText()), std::to_string(row.stored));
    }
}

// The bar's value is compared with the sync parameter. If they are equal, the dial alone is
// adjusted; if they differ, the parameter is written and the speed converted. Converting in the
// first case would shift the speed whenever the current choice is picked again.
TEST_F(FreeformPageTest, ASyncChoiceConvertsTheSpeedUnlessItIsTheCurrentOne)
{
    showOscillator(2, 2);
    Merra::CLFOSyncButtonBar* bar = page->getSyncButtons();
    auto* speed = dynamic_cast<Merra::Merra_AnimKnob*>(page->getSpeedDial());
    ASSERT_NE(speed, nullptr);
    Ostra::IPluginParameter* sync = parameterOf(COscFreeformEditorContainer::kParamSpeedSync);
    Ostra::IPluginParameter* rate = parameterOf(COscFreeformEditorContainer::kParamSpeed);
    // Known starting values, synced with a speed of 0.3, against which both halves of the test
    // measure.
    sync->setNormalized(sync->toNormalized(1.0), 4);
    rate->setNormalized(0.3, 4);

    // Equal to the parameter: stepping only.
    bar->setValue(1.0f);
    // The page is called as the bar's listener would be, so the bar has to hold its new value
    // beforehand.
    page->valueChanged(bar);
    EXPECT_TRUE(speed->isStepped());
    EXPECT_EQ(speed->getStepCount(), 12);
    EXPECT_FLOAT_EQ(speed->getDragRange(), 300.0f);
    EXPECT_NEAR(plain(COscFreeformEditorContainer::kParamSpeedSync), 1.0, 1e-6);
    EXPECT_NEAR(rate->getNormalized(), 0.3, 1e-6);

    // Free: continuous, and the synced speed converted to a free one.
    bar->setValue(0.0f);
    page->valueChanged(bar);
    EXPECT_FALSE(speed->isStepped());
    EXPECT_FLOAT_EQ(speed->getDragRange(), 200.0f);
    EXPECT_NEAR(plain(COscFreeformEditorContainer::kParamSpeedSync), 0.0, 1e-6);
    EXPECT_GT(std::abs(rate->getNormalized() - 0.3), 1e-4) << "the speed was converted";
}

TEST_F(FreeformPageTest, TheEnvelopeSourceOfOscillatorSevenShowsThePageUntilTheEditorCloses)
{
    showOscillator(7, 3);
    // The page, its dropper and the modulation handler must share one source object, because the
    // show callback hangs on that object. Its name ends in the oscillator's index.
    mod_source_t* source = page->getShownSource();
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->name, "OSC_WT_ENV_7");
    EXPECT_EQ(page->getDropper()->getModSource(), source);
    EXPECT_EQ(core().getModHandler()->findSourceByName("OSC_WT_ENV_7"), source);

    CDynamicTabView* centre = world->editor()->pages.centerTabs;
    // The window is moved away from the page in three ways: another tab, the page hidden and the
    // spectral page in front. The callback has to undo all three.
    centre->selectTab(2);
    page->setVisible(false);
    world->editor()->pages.spectralEditor->setVisible(true);
    locateModSource(source);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(world->editor()->pages.spectralEditor->isVisible());
    EXPECT_EQ(centre->getSelected(), 0);

    // Not a table generator on a table source: nothing.
    core().getOscillator(7)->sourceKind = 1;
    page->setVisible(false);
    locateModSource(source);
    EXPECT_FALSE(page->isVisible());
    // Back to the kind that does bring up the page, so the quiet call after closing is due to the
    // removed callback and not to the kind.
    core().getOscillator(7)->sourceKind = 3;

    // Closed: the page is gone and so is its callback (the address sanitizer watches).
    world->editor()->close();
    // The source outlives the editor, so a callback left on it would reach into a destroyed page.
    // Locating a source without a callback must simply do nothing.
    EXPECT_EQ(source->locateCallback, nullptr);
    locateModSource(source);
    // The reopened editor has its own page; the fixture's pointer still holds the old address and
    // must not be used from here on.
    world->open();
}

TEST_F(FreeformPageTest, AFreeformPresetSavedFromOscillatorTwoLoadsIntoFourWithTheSameWave)
{
    showOscillator(2, 1);
    // 700 of the 2048 samples are high and the levels differ in size, so a wave that came back
    // mirrored, inverted or rescaled would not match.
    std::vector<float> square(2048);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = i < 700 ? 0.8f : -0.4f;
    processorOf(2)->setWaveFromBuffer(square.data(), 2048);
    showOscillator(4, 1);
    const std::vector<float> before(processorOf(4)->workWave, processorOf(4)->workWave + 2048);
    // Oscillator 4 must not hold this wave already, or the match at the end would say nothing
    // about the preset.
    ASSERT_NE(before, square);

    // The presets work on the oscillator the page shows. It therefore goes back to 2 for saving
    // and to 4 again before loading.
    showOscillator(2, 1);
    CPresetBrowser* browser = page->getPresetBrowser();
    const std::string path = modulepresetkind::fileInFolder(&page->getFreeformPresets(), "Page Square.qvf");
    browser->savePresetTo(path.c_str(), false);
    ASSERT_TRUE(std::filesystem::exists(path));

    showOscillator(4, 1);
    ASSERT_EQ(browser->getPresetInterface(), &page->getFreeformPresets());
    page->getFreeformPresets().loadPresetFile(path.c_str());
    // Steps of 97 give 22 samples, from 0 to 2037: the first 8 lie in the high part and the other
    // 14 in the low one, so both levels are compared.
    for (int32_t i = 0; i < 2048; i += 97)
        EXPECT_FLOAT_EQ(processorOf(4)->workWave[i], processorOf(2)->workWave[i]) << i;
    // The preset was written to the preset kind's own folder, not to the test's temporary one, so
    // TearDown would not remove it.
    std::filesystem::remove(path);
}

TEST_F(FreeformPageTest, DroppedSamplesAndTablesBecomeTheSourceAndOtherDragsPassOn)
{
    showOscillator(0, 2);
    // A period of 441 frames at 44100 Hz is 100 Hz, and 8820 frames hold 20 periods, or 200 ms.
    std::vector<float> left(8820);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = 0.5f * float(std::sin(6.283185307 * double(i) / 441.0));
    std::vector<float> right = left;
    float* channels[2] = {left.data(), right.data()};
    const std::string wav = (folder / "drop.wav").string();
    Core::writeWavStereo16(wav.c_str(), channels, int32_t(left.size()), 44100.0f, nullptr, 0);

    std::vector<float> waves(1024 * 4, 0.25f);
    wavetable_data_t record(false);
    // The record points into the vector, which has to stay alive and unchanged in size until the
    // file is written.
    record.data = waves.data();
    record.numSamples = uint32_t(waves.size());
    record.waveSize = 1024;
    record.numWaves = 4;
    record.transpose = 0;
    const std::string table = (folder / "drop.table").string();
    ASSERT_TRUE(writeQrvlWavetable(record, table.c_str()));

    struct Row {
        const std::string* path;
        int32_t frames;
        int32_t waveSize;  // 0: a sample's
    };
    // The WAV comes last on purpose: the checks after the loop expect it to be the current source.
    for (const Row& row : {Row{&table, 4 * 1024, 1024}, Row{&wav, 8820, 0}}) {
        SCOPED_TRACE(*row.path);
        const int32_t told = recorder->count(Notify::OscSampleChanged);
        gui::MemoryDragData data;
        data.addFile(row.path->c_str());
        Merra::CDragContainer drag(&data);
        EXPECT_TRUE(page->onDrop(&drag, Merra::CPoint(3, 3)));
        EXPECT_EQ(processorOf(0)->sampleCount, row.frames) << "the dropped file is the source";
        if (row.waveSize > 0) {
            EXPECT_EQ(processorOf(0)->waveSize, row.waveSize) << "the table's own geometry";
        }
        // One drop gives exactly one message, so listeners do not reload twice for the same file.
        EXPECT_EQ(recorder->count(Notify::OscSampleChanged), told + 1);
    }
    // Frame 100 of the sine is 0.5 * sin(1.425), about 0.495, while the table held 0.25
    // throughout. The tolerance leaves room for the rounding to 16 bits.
    const float dropped = processorOf(0)->tableData[100];
    EXPECT_NEAR(dropped, 0.5f * float(std::sin(6.283185307 * 100.0 / 441.0)), 1e-3) << "the WAV's samples";

    // Text that is no file leaves the source as it is.
    gui::MemoryDragData text;
    const std::string words = "not a file";
    text.setText(words.data(), words.size());
    Merra::CDragContainer drag(&text);
    const int32_t told = recorder->count(Notify::OscSampleChanged);
    page->onDrop(&drag, Merra::CPoint(3, 3));
    EXPECT_EQ(processorOf(0)->sampleCount, 8820);
    EXPECT_FLOAT_EQ(processorOf(0)->tableData[100], dropped);
    EXPECT_EQ(recorder->count(Notify::OscSampleChanged), told);
}

// Calling parameterChanged without changing a value is enough here, since what counts is which
// parameter it names: its number and its oscillator.
TEST_F(FreeformPageTest, TheWaveEditorFollowsTheRenderParametersOfItsOscillatorOnly)
{
    showOscillator(3, 1);
    ASSERT_TRUE(page->getWaveEditor()->isVisibleInHierarchy());
    for (int32_t number : {136, 137, 138, 118, 119}) {
        SCOPED_TRACE(number);
        Ostra::IPluginParameter* three = core().getModuleParameter(3, 3, number);
        Ostra::IPluginParameter* four = core().getModuleParameter(3, 4, number);
        // Needed in every pass, because the one before it ended on oscillator 4.
        showOscillator(3, 1);
        const int32_t before = recorder->count(Notify::OscFreeformChanged);
        world->editor()->parameterChanged(three, nullptr);
        EXPECT_EQ(recorder->count(Notify::OscFreeformChanged), before + 1);
        showOscillator(4, 1);
        world->editor()->parameterChanged(three, nullptr);
        // The count also stands still across the switch to oscillator 4, so showing an oscillator
        // does not itself send this message.
        EXPECT_EQ(recorder->count(Notify::OscFreeformChanged), before + 1) << "the old oscillator's parameter";
        world->editor()->parameterChanged(four, nullptr);
        EXPECT_EQ(recorder->count(Notify::OscFreeformChanged), before + 2);
    }
    // Another parameter of the oscillator re-renders nothing.
    const int32_t before = recorder->count(Notify::OscFreeformChanged);
    // Oscillator 4 is still the one shown after the loop, so the parameter is turned down for its
    // number and not for its oscillator.
    world->editor()->parameterChanged(core().getModuleParameter(3, 4, COscFreeformEditorContainer::kParamSpeed), nullptr);
    EXPECT_EQ(recorder->count(Notify::OscFreeformChanged), before);
}

TEST_F(FreeformPageTest, TheFftHalfOfTheSwitchLeadsToTheSpectralPage)
{
    showOscillator(6, 2);
    Merra::CInvisibleButton* button = page->getWavetableSwitch();
    EXPECT_STREQ(button->textA, "WAVETABLE");
    EXPECT_STREQ(button->textB, "FFT");
    Merra::CSpectralEditor* spectral = world->editor()->pages.spectralEditor;
    spectral->setVisible(false);
    page->valueChanged(button);
    EXPECT_TRUE(spectral->isVisible());
    EXPECT_FALSE(page->isVisible());
    // An absolute count, not a difference: the message must not have been sent earlier either, for
    // example while showing the oscillator.
    EXPECT_EQ(recorder->count(Merra::kFreeformChangedMessage), 1);
}

}  // namespace
