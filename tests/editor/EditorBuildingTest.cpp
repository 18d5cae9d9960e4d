// What an opening builds into the frame: the areas in drawing order, the stand-in pages in the
// order their builders ran, the settings read while building, the guide or the update question,
// and the main output meter fed by the idle pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "EditorResponseFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/content/ContentImportDialog.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_Menu.h"
#include "source/editor/CLoadProgress.h"
#include "source/editor/CMakroTextBox.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/CStatsDisplay.h"
#include "source/editor/CToolTipWindow.h"
#include "source/editor/CTopMenuPresetHandlingContainer.h"
#include "source/editor/CUndoButton.h"
#include "source/editor/CSaveButton.h"
#include "source/editor/fx/CFXEditorContainer.h"
#include "source/editor/EditorPageBuilders.h"
#include "source/editor/GUI_Mixer/CStereoVUView.h"
#include "source/editor/GUI_Mixer/CVUBar.h"
#include "source/editor/panels/CAnalogEnvelopePreview.h"
#include "source/editor/panels/CShaperEQPlot.h"
#include "source/editor/views/CMidiControlerDisplay.h"
#include "source/editor/resampler/CWavetableSampleOverlay.h"
#include "source/editor/views/CMidiKeys.h"
#include "source/editor/views/CMidiMonitor.h"
#include "source/editor/widgets/CModableKnob.h"
#include "source/engine/CModuleDispatcher.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/engine/modules/CMasterMixer.h"
#include "source/engine/parameters/CQuorvelParam.h"
#include "source/presets/CConfigStore.h"
#include "support/BuiltinResource.h"
#include "support/ContentLocation.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"
#include "support/TestSupport.h"

namespace {

// Opens and reopens the editor's window under varied settings and content, then reads the result
// from the frame's direct children. A child's index is its place in the drawing order, so a higher
// index lies in front, and the index helpers turn a match, a view pointer or a type into that
// number. The base fixture's SetUp installs the factory library and opens the first window, so a
// test changes settings or content first and then calls world->reopen(). Indices and view pointers
// taken before a reopen belong to the old pages and must be looked up again. The meter tests
// instead feed blocks to the mixer and call idle() to carry the levels to the bars.
class EditorBuilding : public editorresponsetest::EditorResponseTest {
protected:
    // The index of the frame's first child the test accepts; -1 for none.
    template <typename Match>
    int32_t indexOf(Match match) const
    {
        // Fetched on each call, since a reopen builds the window's pages anew.
        Merra::CFrame* f = world->frame();
        for (int32_t i = 0; i < f->getNbViews(); ++i)
            if (match(f->getView(i)))
                return i;
        // Being below zero, -1 lets callers test for presence with index >= 0 and for absence by
        // comparing with -1.
        return -1;
    }
    // Compares pointers among the frame's direct children, so a view nested in a container is not
    // found and gives -1.
    int32_t indexOfView(const Merra::CView* view) const
    {
        return indexOf([view](Merra::CView* v) { return v == view; });
    }
    // The cast also accepts classes derived from T, and the first match wins when several children
    // fit.
    template <typename T>
    int32_t indexOfType() const
    {
        return indexOf([](Merra::CView* v) { return dynamic_cast<T*>(v) != nullptr; });
    }
    // Every file below the folder, relative to it.
    static std::vector<std::string> filesBelow(const std::filesystem::path& folder)
    {
        // Paths use forward slashes on each platform through generic_string(), which the
        // "settings/" prefix check on the installed files relies on.
        std::vector<std::string> files;
        // With the error code a missing or unreadable folder does not throw while iterating: the
        // walk ends and the files found so far are returned, possibly none.
        std::error_code failed;
        for (std::filesystem::recursive_directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed))
            if (it->is_regular_file())
                files.push_back(std::filesystem::relative(it->path(), folder).generic_string());
        return files;
    }
};

TEST_F(EditorBuilding, TheAreasLieInTheFrameInTheOrderTheyAreBuilt)
{
    // The opening in SetUp may already have been counted, so the check compares against this
    // number. The editor belongs to the core and outlives the reopen, which keeps the count
    // running.
    const int32_t presetChanges = heard(Notify::PresetChanged);
    world->reopen();
    EXPECT_EQ(heard(Notify::PresetChanged), presetChanges + 1) << "one load of the current preset's values";

    CQuorvelEditor::PageViews& pages = editor()->pages;
    // The type alone would not tell this knob from another of its class, so it is found by the
    // parameter it controls.
    const int32_t knob = indexOf([this](Merra::CView* v) {
        auto* dial = dynamic_cast<Merra::CModableKnob*>(v);
        return dial && dial->getKnobParameter() == world->core().getModuleParameter(kParamKindMixer, 0, 0);
    });
    // The area is recognised by its first child being a macro text box. The count is tested before
    // getView(0), so an empty container is passed over.
    const int32_t macros = indexOf([](Merra::CView* v) {
        auto* area = dynamic_cast<Merra::CViewContainer*>(v);
        return area && area->getNbViews() > 0 && dynamic_cast<CMakroTextBox*>(area->getView(0));
    });
    // The indices are worked out as the table is filled, after the reopen, so they all describe
    // the same frame. A new area goes in at its place in the drawing order.
    const struct {
        const char* name;
        int32_t index;
    } order[] = {
        {"meter", indexOfView(pages.meter)},
        {"master volume", knob},
        {"save button", indexOfType<CSaveButton>()},
        {"undo button", indexOfType<Merra::CUndoButton>()},
        {"status line", indexOfView(pages.statusLine)},
        {"MIDI monitor", indexOfView(editor()->getMidiMonitor())},
        {"oscillator tabs", indexOfView(pages.oscillatorTabs)},
        {"tooltips", indexOfType<CToolTipWindow>()},
        {"amplifier panel", indexOfView(pages.ampPanel)},
        {"filter panel", indexOfView(pages.filterPanel)},
        {"shaper panel", indexOfView(pages.shaperPanel)},
        {"modulation matrix", indexOfView(pages.modMatrix)},
        {"macro area", macros},
        {"centre tabs", indexOfView(pages.centerTabs)},
        {"keyboard", indexOfView(pages.keyboard)},
        {"top-menu preset area", indexOfType<Merra::CTopMenuPresetHandlingContainer>()},
        {"lock buttons", indexOfView(pages.lockShuffle)},
        {"resampler overlay", indexOfView(pages.resamplerOverlay)},
        {"envelope preview", indexOfView(pages.envelopePopUp)},
        {"shaper plot", indexOfView(pages.shaperPopUp)},
        {"MIDI learn", indexOfView(pages.midiLearn)},
        {"zoom menu", indexOfView(pages.zoomMenu)},
        {"load progress", indexOfType<CLoadProgress>()},
    };
    // Comparing neighbours is enough: if each index exceeds the one before, the whole table is in
    // order. Gaps are allowed, so indices 3, 5, 9 pass although other views lie between them.
    for (size_t i = 0; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i].name);
        // A missing area has index -1 and ends the test here, before it could confuse the
        // comparison. The casts and dereferences further down rely on this too.
        ASSERT_GE(order[i].index, 0) << "in the frame";
        // The first row has no predecessor, and order[i - 1] would reach before the table.
        if (i > 0) {
            EXPECT_GT(order[i].index, order[i - 1].index) << "after " << order[i - 1].name;
        }
    }
    // The effect page fills the centre tabs' "FX" tab.
    ASSERT_GE(pages.effectsTab, 0);
    Merra::CViewContainer* effectsTab = pages.centerTabs->getTabPage(pages.effectsTab);
    ASSERT_NE(effectsTab, nullptr);
    ASSERT_EQ(effectsTab->getNbViews(), 1);
    EXPECT_NE(dynamic_cast<CFXEditorContainer*>(effectsTab->getView(0)), nullptr);
    // The helper looks at direct children only, so the container just found inside the tab does
    // not count here.
    EXPECT_EQ(indexOfType<CFXEditorContainer>(), -1) << "not in the frame itself";
    // Both pop-ups are already children of the frame, as the table showed, but are built hidden.
    EXPECT_FALSE(pages.envelopePopUp->isVisible());
    EXPECT_FALSE(pages.shaperPopUp->isVisible());
    EXPECT_EQ(indexOfType<Merra::CContentInstallationGuide>(), -1);
    EXPECT_EQ(indexOfType<Merra::CBasicMessageBox>(), -1) << "the content is up to date";

    auto* undo = dynamic_cast<Merra::CUndoButton*>(frame()->getView(indexOfType<Merra::CUndoButton>()));
    // Left, top, right and bottom: a button 86 wide (651 - 565) and 42 high (50 - 8).
    EXPECT_EQ(editortest::text(undo->getViewSize()), "(565, 8, 651, 50)");
    auto* progress = dynamic_cast<CLoadProgress*>(frame()->getView(indexOfType<CLoadProgress>()));
    EXPECT_EQ(editortest::text(progress->getViewSize()), "(0, 0, 1743, 1118)") << "the whole background";
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(EditorBuilding, TheRatingStateIsOneOnlyForExactlyTrue)
{
    // Other letter case, an empty setting and a trailing space each count as not true.
    const struct {
        const char* setting;
        uint8_t stored;
    } rows[] = {{"true", 1}, {"TRUE", 0}, {"True", 0}, {"", 0}, {"true ", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        // Set before the reopen, because the setting is read while the window is built.
        CConfigStore::getValue("browser.show_rating") = row.setting;
        world->reopen();
        // Neither 0 nor 1, so a call that leaves the byte unwritten fails the comparison in each
        // row.
        uint8_t stored = 99;
        const CQuorvelEditor::editor_state_t* state = editor()->getEditorState(&stored, "browser.show_rating");
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->length, 1);
        EXPECT_EQ(stored, row.stored);
    }
}

// The content page is built with the first window, after the window has stored the rating
// setting, so its FAV switch shows the setting from the start; a core whose window never
// opens builds no page.
TEST_F(EditorBuilding, TheContentPageComesWithTheFirstWindowAndShowsTheRatingSetting)
{
    // SetUp has already opened this window, so the page exists without being asked for.
    ASSERT_TRUE(editor()->hasExpansionBrowser());
    EXPECT_TRUE(editor()->getExpansionBrowser()->menuBar->showRating) << "the setting's default \"true\"";

    for (const char* setting : {"true", "false"}) {
        SCOPED_TRACE(setting);
        CConfigStore::getValue("browser.show_rating") = setting;
        // A fresh core and editor share the fake window system. The page comes with a core's first
        // window, so reopening the fixture's own editor would not test a first building.
        editorresponsetest::EditorWorld second(fake);
        CQuorvelEditor* secondEditor = second.editor();
        ASSERT_TRUE(secondEditor->hasExpansionBrowser());
        // Both settings are tried, so a switch that ignored the setting and stayed on would fail
        // in the "false" round.
        EXPECT_EQ(secondEditor->getExpansionBrowser()->menuBar->showRating, std::string(setting) == "true");
        secondEditor->close();
    }

    // Declared before the core that holds its address, so it is destroyed after it. EditorWorld is
    // not used here because its constructor opens a window.
    editortest::RecordingHostCallback host;
    CQuorvel closed(&host);
    // Must be asked before getExpansionBrowser(), which builds the page when there is none.
    EXPECT_FALSE(closed.getQuorvelEditor()->hasExpansionBrowser()) << "no window, no page";
    Merra::CExpansionBrowser* page = closed.getQuorvelEditor()->getExpansionBrowser();
    ASSERT_NE(page, nullptr) << "built when first asked for";
    EXPECT_EQ(closed.getQuorvelEditor()->getExpansionBrowser(), page) << "built once";
}

// Without the factory library the guide covers the pages with the zoom menu in front of it; with
// it, content left out of date asks once the window is built.
TEST_F(EditorBuilding, TheGuideOrTheUpdateQuestionComesLast)
{
    // The guide depends on the library alone, and the question needs both the library and old
    // content: with neither library nor current content, the guide shows and the question stays
    // away.
    const struct {
        const char* name;
        bool library;
        bool upToDate;
        bool guide;
        bool question;
    } rows[] = {
        {"no library, old content", false, false, true, false},
        {"no library, current content", false, true, true, false},
        {"library, old content", true, false, false, true},
        {"library, current content", true, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // SetUp or an earlier row may have installed the library, so each row starts without it.
        std::filesystem::remove_all(location.expansions() / "Factory.qvxp");
        if (row.library)
            location.installFactoryLibrary();
        else
            location.scan();
        if (!row.upToDate)
            testsupport::removeUpdateCheckFiles();
        else
            testsupport::writeUpdateCheckFiles();
        // The library and the update files must be in their final state by now, since the opening
        // decides between guide and question.
        world->reopen();
        const int32_t guide = indexOfType<Merra::CContentInstallationGuide>();
        EXPECT_EQ(guide >= 0, row.guide);
        if (guide >= 0) {
            EXPECT_GT(indexOfView(editor()->pages.zoomMenu), guide) << "the zoom can still be changed";
            EXPECT_GT(guide, indexOfType<CLoadProgress>()) << "over every page";
        }
        const int32_t box = indexOfType<Merra::CBasicMessageBox>();
        EXPECT_EQ(box >= 0, row.question);
        if (box >= 0) {
            auto* question = dynamic_cast<Merra::CBasicMessageBox*>(frame()->getView(box));
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the rest of the text is free to change.
            EXPECT_EQ(question->getText().rfind("There is an update", 0), 0u) << question->getText();
            // The box is modal: it goes before the next row's window.
            frame()->removeView(question, true);
            // The frame must not keep the removed box as its modal view when the next row reopens
            // the window.
            frame()->setModalView(nullptr);
        }
    }
    // Leaves the content marked as up to date whatever the table's last row was, so a later
    // opening does not meet the question.
    testsupport::writeUpdateCheckFiles();
}

// "OK" on the question imports the built-in update into the content location's settings, and
// with its module presets in place the next opening asks nothing.
TEST_F(EditorBuilding, AcceptingTheUpdateQuestionInstallsTheModulePresetsAndTheNextOpeningAsksNothing)
{
    const std::filesystem::path content = location.expansions().parent_path();
    // Removing the settings brings up the question. The listing below is taken after the removal,
    // so each settings file the import writes counts as added.
    std::filesystem::remove_all(content / "settings");
    const std::vector<std::string> before = filesBelow(content);
    world->reopen();
    const int32_t box = indexOfType<Merra::CBasicMessageBox>();
    ASSERT_GE(box, 0);
    auto* question = dynamic_cast<Merra::CBasicMessageBox*>(frame()->getView(box));
    // The click goes to the first button, so its place and label are checked before its rectangle
    // is used.
    ASSERT_EQ(question->getButtons().size(), 2u);
    ASSERT_STREQ(question->getButtons()[0].text, "OK");
    // Copied by value, because the answer to the click may do away with the box and its buttons.
    const Merra::CRect ok = question->getButtons()[0].rect;
    // Press and release are only queued at the button's middle; a button from x 100 to 180 is hit
    // at 140. The pump below delivers them.
    world->press(int((ok.left + ok.right) / 2), int((ok.top + ok.bottom) / 2));
    world->release(int((ok.left + ok.right) / 2), int((ok.top + ok.bottom) / 2));
    fake->pump();

    auto* import = dynamic_cast<Merra::CContentImportDlg*>(frame()->getModalView());
    ASSERT_NE(import, nullptr) << "the import dialog took the answer";
    // Bounds the wait, so a stuck import fails the check after the loop instead of hanging the
    // run. The steady clock is not moved by changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The window system is pumped while waiting, so work the import posts to the GUI is carried
    // out meanwhile.
    while (import->isImportRunning() && std::chrono::steady_clock::now() < deadline)
        fake->pumpWaiting(5);
    fake->pump();
    ASSERT_FALSE(import->isImportRunning());
    EXPECT_STREQ(import->getStatusLabel()->getText(), "Update done.");

    const std::string update = testsupport::builtinResource(Ostra::BuiltinArchive::kMain, "updates/settings_update.zip");
    Core::CFastFile archive;
    ASSERT_NE(archive.open_zip_memory(update.data(), update.size()), nullptr);
    uint64_t size = 0;
    void* arpeggio = archive.read_entry_name("settings/Arpeggiator/Chords/Basic Chords 1.arpPreset", &size);
    ASSERT_NE(arpeggio, nullptr);
    // The bytes are copied out before the entry's buffer is freed, which is left to the caller.
    const std::vector<uint8_t> shipped(static_cast<uint8_t*>(arpeggio), static_cast<uint8_t*>(arpeggio) + size);
    std::free(arpeggio);
    // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of both files.
    EXPECT_TRUE(testsupport::readFileBytes(content / "settings/Arpeggiator/Chords/Basic Chords 1.arpPreset") == shipped);
    std::vector<std::string> added;
    for (const std::string& file : filesBelow(content))
        if (std::find(before.begin(), before.end(), file) == before.end())
            added.push_back(file);
    EXPECT_GE(added.size(), 80u) << "every module kind's presets";
    for (const std::string& file : added)
        EXPECT_EQ(file.rfind("settings/", 0), 0u) << file << " lies outside the settings";
    // Checks that the earlier files still exist, not that their contents are unchanged.
    EXPECT_TRUE(std::all_of(before.begin(), before.end(),
                            [&](const std::string& file) { return std::filesystem::exists(content / file); }))
        << "nothing that was there is lost";

    world->reopen();
    EXPECT_EQ(indexOfType<Merra::CBasicMessageBox>(), -1) << "the second opening asks nothing";
    EXPECT_EQ(frame()->getModalView(), nullptr);
}

// The idle pass shows the larger of the output's live level and the peak held since the pass
// before, so a peak between two passes is not missed and a falling live level is not cut.
TEST_F(EditorBuilding, TheMeterShowsTheLargerOfLiveAndHeldLevelsAfterAnIdlePass)
{
    Merra::CStereoVUView* meter = editor()->pages.meter;
    ASSERT_NE(meter, nullptr);
    CMasterMixer* mixer = world->core().getDispatcher()->getMasterMixer();
    ASSERT_TRUE(mixer->isMetering()) << "the open editor asks for the meters";
    constexpr int32_t kFrames = 64;
    std::vector<float> left(kFrames), right(kFrames);
    // The first two entries point to the buffers; the remaining 32 are null.
    float* channels[2 * 17] = {left.data(), right.data()};
    // Each channel carries a single non-zero sample, so its peak is known exactly. The right one
    // is negative: a meter that ignored the sign's other half would show 0 instead of r.
    auto block = [&](float l, float r) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        left[7] = l;
        right[9] = -r;
        mixer->processMeters(channels, kFrames);
    };
    const double length = meter->getLeftBar()->getViewSize().getWidth();
    // Turns a level into the bar's own scale, so expected and shown values can be compared
    // directly. The left bar's length serves for both bars.
    auto shown = [&](float level) { return Merra::CVUBar::levelToFraction(level, length, 0.0); };
    // Reads the level as it stands at the call, so it has to be compared before another block
    // moves it.
    auto live = [&](int32_t channel) { return mixer->getDisplayedMeter(CMasterMixer::kOutputMeterSlot, channel); };

    // A loud block, then quiet ones: the live levels fall slowly, the held peaks are the loud block's.
    block(0.8f, 0.5f);
    editor()->idle();
    EXPECT_FLOAT_EQ(meter->getLeftBar()->getLevel(), shown(0.8f));
    EXPECT_FLOAT_EQ(meter->getRightBar()->getLevel(), shown(0.5f));
    // After the pass took the peaks, a quiet block holds less than the falling live levels.
    block(0.1f, 0.05f);
    // The case needs a live level above the new block's 0.1 peak; otherwise the held peak would be
    // the larger and the checks below would not show the live one.
    ASSERT_GT(live(0), 0.1f);
    editor()->idle();
    EXPECT_FLOAT_EQ(meter->getLeftBar()->getLevel(), shown(live(0)));
    EXPECT_FLOAT_EQ(meter->getRightBar()->getLevel(), shown(live(1)));

    // Between two passes a peak comes and the live level falls again well below it.
    block(0.9f, 0.7f);
    // 400 blocks of 64 frames are 25,600 silent frames, time for the live level to drop.
    for (int k = 0; k < 400; ++k)
        block(0.0f, 0.0f);
    // Below half of 0.9, so a bar standing at 0.9 can only come from the held peak.
    ASSERT_LT(live(0), 0.45f);
    editor()->idle();
    EXPECT_FLOAT_EQ(meter->getLeftBar()->getLevel(), shown(0.9f)) << "the held peak";
    EXPECT_FLOAT_EQ(meter->getRightBar()->getLevel(), shown(0.7f));
    // The pass before used up the 0.9 peak, and this block holds nothing but silence, so the bar
    // has to fall back to the live level.
    block(0.0f, 0.0f);
    editor()->idle();
    EXPECT_FLOAT_EQ(meter->getLeftBar()->getLevel(), shown(live(0))) << "taken once";
}

// The output meter lies beside the master volume and the preset button, clear of both: a loud
// block lights the whole length of both bars in the window's picture.
TEST_F(EditorBuilding, TheOutputMeterShowsWholeBesideTheTopBarsButtons)
{
    Merra::CStereoVUView* meter = editor()->pages.meter;
    ASSERT_NE(meter, nullptr);
    // The meter is a direct child of the frame, so this rectangle and those of the other children
    // share the same coordinates.
    const Merra::CRect meterRect = meter->getViewSize();
    for (int32_t i = 0; i < frame()->getNbViews(); ++i) {
        Merra::CView* view = frame()->getView(i);
        // The page-sized layers (the overlays, the tooltip's area) lie over everything.
        const bool pageSized = view->getViewSize().getHeight() >= frame()->getViewSize().getHeight() / 2;
        if (view == meter || !view->isVisible() || pageSized)
            continue;
        // A copy is cut down to the part it has in common with the meter; the view keeps its own
        // size. An empty remainder means no overlap.
        Merra::CRect shared = view->getViewSize();
        shared.bound(meterRect);
        EXPECT_TRUE(shared.isEmpty()) << view->getClassName() << " from x " << view->getViewSize().left << " to "
                                      << view->getViewSize().right << " lies over the meter";
    }

    // Brings the bars to their silent state before the first picture, so that the two pictures
    // differ by the loud block.
    editor()->idle();
    const auto silent = windowtest::paintFrame(*frame(), displaytest::Backend::kSoftware);
    CMasterMixer* mixer = world->core().getDispatcher()->getMasterMixer();
    std::vector<float> left(64, 0.0f), right(64, 0.0f);
    left[3] = 1.0f;
    right[5] = 1.0f;
    float* channels[2 * 17] = {left.data(), right.data()};
    mixer->processMeters(channels, 64);
    editor()->idle();
    const auto loud = windowtest::paintFrame(*frame(), displaytest::Backend::kSoftware);
    for (Merra::CVUBar* bar : {meter->getLeftBar(), meter->getRightBar()}) {
        Merra::CRect r = bar->getViewSize();
        // The bar's rectangle is relative to the meter. A bar at x 10 in a meter at x 600 is
        // looked for at x 610 in the picture.
        r.offset(Merra::CPoint(meterRect.left, meterRect.top));
        int columnsLit = 0;
        for (int x = int(r.left); x < int(r.right); ++x) {
            // A single pixel with a different red, green or blue is enough for a column to count
            // as lit, so no particular colours are expected from the skin.
            bool changed = false;
            for (int y = int(r.top); y < int(r.bottom); ++y)
            {
                const Merra::CColor a = silent->at(x, y), b = loud->at(x, y);
                changed = changed || a.red != b.red || a.green != b.green || a.blue != b.blue;
            }
            columnsLit += changed;
        }
        // A tenth may stay unlit, for instance at edges or gaps. The product is cut to a whole
        // number: of 85 columns, 76 must change.
        EXPECT_GE(columnsLit, int(r.getWidth() * 0.9)) << "of " << r.getWidth() << " columns";
    }
}

}  // namespace
