// The FILES tab's folder list over generated folders on the default drive (the file system's
// root) in a headless frame with the built factory skin: the visible tree in pre-order, saved
// paths revealed, clicks and double clicks, the batch menu's entries, and the batch jobs' files
// and hints, also when the view goes while a job runs.
#include "source/content/browser/CFolderView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "lib/Merra_CFrame.h"
#include "lib/Merra_CHeadlessFrame.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "skin/BuiltFactorySkin.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/content/browser/CFileView.h"
#include "source/content/browser/GUI_DrivedFolderSource.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/files/WavWriter.h"
#include "support/ContentLocation.h"
#include "support/EditorFixtures.h"

namespace {

namespace fs = std::filesystem;
using Merra::CFolderItem;
using Merra::CFolderView;
using Merra::CPoint;
using Merra::CRect;

// A short sine as a WAV file, with a wavetable description when asked.
void writeFolderViewWav(const fs::path& path, bool described = false)
{
    // 4096 samples fit the description below: 2 waves of 2048 samples each.
    std::vector<float> samples(4096);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * float(std::sin(0.05 * double(i)));
    float* channels[2] = {samples.data(), samples.data()};
    std::string extra;
    if (described) {
        const std::string text = "wavesize=2048\nnumwaves=2\n";
        const uint32_t size = uint32_t(text.size());
        // Builds a chunk from a four-letter id, the size as four bytes in the machine's order, and
        // the text. The text has 14 + 11 = 25 characters, so the chunk has 33 bytes. The length 4
        // is passed explicitly because the size contains zero bytes, at which a plain C string
        // would end.
        extra = "bext" + std::string(reinterpret_cast<const char*>(&size), 4) + text;
    }
    Core::writeWavStereo16(path.string().c_str(), channels, int32_t(samples.size()), 44100.0f,
                           extra.empty() ? nullptr : extra.data(), uint32_t(extra.size()));
}

// Puts a folder list and the file list it drives into one frame, over a small tree with
// Music/Loops and Music/Pads. The frame is handed both views; view and files are plain pointers
// that are valid only until it is reset or the view is removed.
class FolderView : public testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // Kept before the ownership moves away, because the job tests need the fake to pump its
        // queued work. It must not be used after TearDown.
        fake = system.get();
        gui::installWindowSystem(std::move(system));
        Merra::installPlatformFrameFactory(&Merra::createHeadlessFrame);
        root = location.expansions().parent_path() / "folder-view";
        fs::create_directories(root / "Music" / "Loops");
        fs::create_directories(root / "Music" / "Pads");
        writeFolderViewWav(root / "Music" / "Loops" / "loop.wav");
        frame = std::make_unique<Merra::CFrame>(CRect(0, 0, 700, 500), &hostWindow, &editor);
        files = new Merra::CFileView(CRect(320, 0, 620, 400), frame.get(), nullptr, &core);
        frame->addView(files);
        // Built after the file view, which it is then given, so that a selected folder has a place
        // to show its files.
        view = new CFolderView(CRect(10, 0, 310, 400), frame.get(), nullptr, new Merra::GUI_DrivedFolderSource);
        view->setFileView(files);
        frame->addView(view);
    }
    void TearDown() override
    {
        // The frame and its views go while the window system they were built on is still
        // installed.
        frame.reset();
        gui::installWindowSystem(nullptr);
    }
    // The row names from the first row of the scratch folder's components on.
    std::vector<std::string> rowNames()
    {
        // Each row carries its folder as an untyped item, hence the cast. The names come in
        // display order, from the drive down.
        std::vector<std::string> names;
        for (const auto& row : view->getRows())
            names.push_back(static_cast<CFolderItem*>(row.item)->getName());
        return names;
    }
    CFolderItem* selectedItem()
    {
        const int32_t row = view->getSelectedRow();
        return row >= 0 ? static_cast<CFolderItem*>(view->getRows()[size_t(row)].item) : nullptr;
    }
    int32_t rowNamed(const char* name)
    {
        // Names need not be unique in the tree; the topmost row with exactly this name wins.
        for (size_t i = 0; i < view->getRows().size(); ++i)
            if (std::strcmp(static_cast<CFolderItem*>(view->getRows()[i].item)->getName(), name) == 0)
                return int32_t(i);
        return -1;
    }
    void pressRow(int32_t row, Merra::CButtonState buttons)
    {
        // The events go straight to the row view and not through the frame, so the cell's own
        // coordinates are used without adding the list's place in the frame. buttons may carry the
        // double-click flag; no plain press is sent before it.
        CPoint at;
        view->getCellBounds(row, 0).getCenter(at);
        view->getRowView()->onMouseDown(at, buttons);
        view->getRowView()->onMouseUp(at, 0);
    }
    std::string path(const fs::path& p) { return p.string(); }

    testsupport::ContentLocation location;
    builtskin::FactorySkinModel skin;
    CQuorvel core{nullptr};
    int hostWindow = 0;
    editortest::RecordingEditor editor{nullptr, 700, 500};
    gui::FakeWindowSystem* fake = nullptr;
    std::unique_ptr<Merra::CFrame> frame;
    fs::path root;
    Merra::CFileView* files = nullptr;
    CFolderView* view = nullptr;
};

TEST_F(FolderView, WithoutASavedPathOnlyTheDriveIsListedAndNothingIsSelected)
{
    view->revealPath("");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"Drive (/)"});
    EXPECT_EQ(view->getSelectedRow(), -1);
    EXPECT_EQ(files->getFolder(), view->getSource()->getRoot()) << "the root, which has no files";
    EXPECT_TRUE(files->getRows().empty());
}

TEST_F(FolderView, ASavedPathRevealsItsFoldersWithEitherSeparatorAndMatchesNamesExactly)
{
    std::string slashed = path(root / "Music" / "Loops");
    view->revealPath(slashed.c_str());
    ASSERT_NE(selectedItem(), nullptr);
    EXPECT_STREQ(selectedItem()->getName(), "Loops");
    EXPECT_EQ(files->getFolder(), selectedItem());
    ASSERT_EQ(files->getRows().size(), 1u);
    const std::vector<std::string> shown = rowNames();
    const auto music = std::find(shown.begin(), shown.end(), "Music");
    ASSERT_NE(music, shown.end());
    // Makes sure that two more rows follow, since both are read through the iterator next.
    ASSERT_LT(music + 2, shown.end());
    EXPECT_EQ(*(music + 1), "Loops") << "pre-order: Music's children follow it";
    EXPECT_EQ(*(music + 2), "Pads");
    EXPECT_EQ(selectedItem()->getDepth(), static_cast<CFolderItem*>(view->getRows()[size_t(music - shown.begin())].item)->getDepth() + 1);

    // The same path with backslashes, in a fresh view.
    std::string backslashed = slashed;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // A new view has nothing opened yet, so the rows it shows come from the backslashed path
    // alone.
    auto* other = new CFolderView(CRect(0, 0, 300, 400), frame.get(), nullptr, new Merra::GUI_DrivedFolderSource);
    frame->addView(other);
    other->revealPath(backslashed.c_str());
    ASSERT_GE(other->getSelectedRow(), 0);
    EXPECT_STREQ(static_cast<CFolderItem*>(other->getRows()[size_t(other->getSelectedRow())].item)->getName(), "Loops");

    // A component gone from the disk is skipped; the next one is looked up below the same folder.
    std::string skipping = path(root / "Gone" / "Music");
    // Gone does not exist, so the search stays in the scratch folder and finds Music there. The
    // result is the same as for the path without Gone.
    other->revealPath(skipping.c_str());
    EXPECT_STREQ(static_cast<CFolderItem*>(other->getRows()[size_t(other->getSelectedRow())].item)->getName(), "Music");
    // Another case matches nothing below the drive.
    std::string upper = path(root / "MUSIC");
    // MUSIC does not match Music, so the reveal ends at the last folder that did match, the
    // scratch folder itself.
    other->revealPath(upper.c_str());
    EXPECT_STREQ(static_cast<CFolderItem*>(other->getRows()[size_t(other->getSelectedRow())].item)->getName(),
                 root.filename().string().c_str());
}

TEST_F(FolderView, AClickShowsTheFolderAndADoubleClickOpensOrClosesItAndRemembersIt)
{
    std::string music = path(root / "Music");
    view->revealPath(music.c_str());
    const int32_t row = rowNamed("Music");
    ASSERT_GE(row, 0);
    // Made after the reveal, so neither the rows nor the folders read so far know of it.
    fs::create_directories(root / "Music" / "Arps");
    pressRow(row, Merra::kLButton);
    EXPECT_EQ(files->getFolder(), static_cast<CFolderItem*>(view->getRows()[size_t(row)].item));
    EXPECT_GE(rowNamed("Loops"), 0);
    EXPECT_EQ(rowNamed("Arps"), -1) << "the rows follow a click's re-read only when rebuilt";

    // Emptied so that the value read below can come only from the double click.
    CQuorvel::writeProductRegistryString("LastBrowserPath", "");
    // Music is open at this point, as the visible Loops row shows, so the first double click
    // closes it and the next one opens it.
    pressRow(row, Merra::kLButton | Merra::kDoubleClick);
    EXPECT_EQ(rowNamed("Loops"), -1) << "closed";
    EXPECT_EQ(CQuorvel::readProductRegistryString("LastBrowserPath", ""), music + "/") << "closing stores it too";
    // The row number still fits, because closing Music only took away rows below it.
    pressRow(row, Merra::kLButton | Merra::kDoubleClick);
    EXPECT_GE(rowNamed("Arps"), 0) << "opened and read again";

    // The arrow keys move the selection but leave the file view.
    Merra::CFolderItem* shown = files->getFolder();
    Merra::CKeyCode down;
    down.virtualKey = 14;
    // The selection moves off Music, yet the file view must go on showing the folder it had.
    view->onKeyDown(down);
    EXPECT_EQ(files->getFolder(), shown);
}

class FolderViewJobs : public FolderView {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since it makes the views and the scratch folder. The
        // expansion is added afterwards and then scanned, so that the menus can offer it as a
        // target.
        FolderView::SetUp();
        location.folderExpansion("Mine.qvxp", "Name=Mine\r\nUID=4242\r\nSamples=/samples\r\n",
                                 {{"samples/keep.txt", "x"}, {"granular/g.txt", "x"}, {"resampler/r.txt", "x"}});
        location.scan();
        mine = location.expansions() / "Mine.qvxp";
    }
    // The menu of the folder as a right click on its row opens it; null when none opened.
    Merra::CCustomOptionMenu* menuOf(const fs::path& folder)
    {
        const std::string text = path(folder);
        view->revealPath(text.c_str());
        // revealPath has selected the folder's row, so the selected row is the one to press. Tests
        // make folders between two calls, which works only because a reveal finds new ones too.
        pressRow(view->getSelectedRow(), Merra::kRButton);
        Merra::CCustomOptionMenu* menu = view->getContextMenu();
        // A menu object can exist without having popped up; that counts as no menu here.
        return menu && menu->getOpenContainer() ? menu : nullptr;
    }
    static std::vector<std::string> topTitles(Merra::COptionMenu* menu)
    {
        std::vector<std::string> titles;
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            titles.push_back(menu->getEntry(i)->getTitleText());
        return titles;
    }
    // The entry below a title, the expansion and its "[root]".
    static Merra::CMenuItem* rootEntry(Merra::COptionMenu* menu, const char* title)
    {
        // Walks title, then submenu 0 for the one expansion the set-up makes, then entry 0, its
        // "[root]". Gives null when the title or one of the submenus is missing. The title is
        // turned into a string so that text is compared and not pointers.
        for (int32_t i = 0; i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->getTitleText() == std::string(title))
                if (Merra::COptionMenu* byExpansion = menu->getSubMenu(i))
                    if (Merra::COptionMenu* entries = byExpansion->getSubMenu(0))
                        return entries->getEntry(0);
        return nullptr;
    }
    void waitForJobs()
    {
        // Waits at most 500 * 10 ms = 5 seconds, so a job that hangs fails the test instead of
        // blocking it. The pump comes after the jobs are done, so that what they queued for this
        // thread is delivered before the caller checks hints and messages.
        for (int i = 0; i < 500 && view->getRunningJobs() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(view->getRunningJobs(), 0);
        fake->pump();
    }
    bool hinted(const std::string& text)
    {
        return std::find(editor.hints.begin(), editor.hints.end(), text) != editor.hints.end();
    }

    fs::path mine;
};

TEST_F(FolderViewJobs, TheMenuOffersWhatTheFolderHolds)
{
    fs::create_directories(root / "Tables");
    // The described sample alone brings in the wavetable entry; the plain WAV below gives the
    // conversions instead.
    writeFolderViewWav(root / "Tables" / "t.wav", true);
    Merra::CCustomOptionMenu* menu = menuOf(root / "Tables");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(topTitles(menu), std::vector<std::string>{"Create WaveTables"});

    fs::create_directories(root / "Keys" / "Sub" / "Deeper");
    writeFolderViewWav(root / "Keys" / "Piano C2.wav");
    // This multisample lies two levels down and still brings in the trim entry. Samples count only
    // in the folder itself: loop.wav, one level below Music, gives Music no menu.
    std::ofstream(root / "Keys" / "Sub" / "Deeper" / "old.qvms") << "x";
    menu = menuOf(root / "Keys");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(topTitles(menu), (std::vector<std::string>{"Convert multisample", "Convert granular multisample",
                                                          "Batchconvert granular samples",
                                                          "Batchconvert resampler samples", "Trim Multisamples"}));
    EXPECT_EQ(view->getJobFolder(), path(root / "Keys") + "/");

    // A folder with nothing to convert opens nothing.
    EXPECT_EQ(menuOf(root / "Music"), nullptr);
}

TEST_F(FolderViewJobs, CreateWaveTablesWritesATableBesideEachDescribedSampleOnly)
{
    fs::create_directories(root / "Tables");
    writeFolderViewWav(root / "Tables" / "a.wav", true);
    writeFolderViewWav(root / "Tables" / "b.wav", true);
    writeFolderViewWav(root / "Tables" / "plain.wav");
    std::ofstream(root / "Tables" / "notes.txt") << "x";
    Merra::CCustomOptionMenu* menu = menuOf(root / "Tables");
    ASSERT_NE(menu, nullptr);
    editor.hints.clear();
    // The hints are checked with no wait or pump, so this job runs inside the call. Its count goes
    // up for each of the three WAV files, plain.wav included, while the total of 6 covers the
    // whole listing. The empty hint at the end clears the display.
    menu->getSelectCallback()(menu->getEntry(0));
    // The listing holds "/." and "/.." besides the four files.
    EXPECT_EQ(editor.hints, (std::vector<std::string>{"Converting file 1/6", "Converting file 2/6",
                                                       "Converting file 3/6", ""}));
    EXPECT_TRUE(fs::is_regular_file(root / "Tables" / "a.table"));
    EXPECT_TRUE(fs::is_regular_file(root / "Tables" / "b.table"));
    EXPECT_FALSE(fs::exists(root / "Tables" / "plain.table")) << "no description, no table";
}

TEST_F(FolderViewJobs, AFolderOfNoteNamedSamplesBecomesOneMultisampleAndOneWithoutNamesSaysSo)
{
    fs::create_directories(root / "Pads");
    writeFolderViewWav(root / "Pads" / "Pad C2.wav");
    writeFolderViewWav(root / "Pads" / "Pad G2.wav");
    Merra::CCustomOptionMenu* menu = menuOf(root / "Pads");
    ASSERT_NE(menu, nullptr);
    editor.notified.clear();
    menu->getSelectCallback()(rootEntry(menu, "Convert multisample"));
    // The multisample takes the name of the converted folder, not of a sample in it.
    const fs::path written = mine / "samples" / "Pads.qvms";
    EXPECT_TRUE(fs::is_regular_file(written));
    // Opened as binary so that the \r\n line ends are compared as they were written.
    std::ifstream tune(written.string() + ".tune", std::ios::binary);
    std::stringstream text;
    text << tune.rdbuf();
    EXPECT_EQ(text.str(), "TRANSPOSE=0.00\r\nGAIN=6.00\r\n");
    EXPECT_NE(std::find(editor.notified.begin(), editor.notified.end(), std::string(Notify::ExpansionsChanged)),
              editor.notified.end());

    fs::create_directories(root / "Nameless");
    // xyz holds no note name, so the sample cannot be given a key.
    writeFolderViewWav(root / "Nameless" / "xyz.wav");
    menu = menuOf(root / "Nameless");
    ASSERT_NE(menu, nullptr);
    menu->getSelectCallback()(rootEntry(menu, "Convert multisample"));
    EXPECT_FALSE(fs::exists(mine / "samples" / "Nameless.qvms"));
    Merra::CBasicMessageBox* box = nullptr;
    for (int32_t i = 0; i < frame->getNbViews(); ++i)
        if (auto* b = dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(i)))
            box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(),
              "Some error occurred while creating the multi sample.\nMake sure that file name are like: Synth C1.wav");
}

TEST_F(FolderViewJobs, BatchConversionsRunInTurnEachOnItsFolderAndReportTheirProgress)
{
    fs::create_directories(root / "One");
    fs::create_directories(root / "Two");
    writeFolderViewWav(root / "One" / "a.wav");
    writeFolderViewWav(root / "One" / "b.wav");
    writeFolderViewWav(root / "Two" / "c.wav");
    editor.hints.clear();
    editor.notified.clear();
    Merra::CCustomOptionMenu* menu = menuOf(root / "One");
    ASSERT_NE(menu, nullptr);
    menu->getSelectCallback()(rootEntry(menu, "Batchconvert granular samples"));
    // Asked for while the first job may still be running, and menuOf has moved the selection to
    // Two by then. Each job therefore has to keep the folder it was started with; a c.grnlr would
    // show that the first one had followed the selection.
    menu = menuOf(root / "Two");
    ASSERT_NE(menu, nullptr);
    menu->getSelectCallback()(rootEntry(menu, "Batchconvert resampler samples"));
    waitForJobs();
    EXPECT_TRUE(fs::is_regular_file(mine / "granular" / "a.grnlr"));
    EXPECT_TRUE(fs::is_regular_file(mine / "granular" / "b.grnlr"));
    EXPECT_FALSE(fs::exists(mine / "granular" / "c.grnlr")) << "the second job converts its own folder";
    EXPECT_TRUE(fs::is_regular_file(mine / "resampler" / "c.rsmpl"));
    EXPECT_TRUE(hinted("converting done: 100%")) << "the last entry is a WAV file";
    EXPECT_TRUE(hinted("Updating content, this may take a moment"));
    EXPECT_EQ(editor.hints.back(), "");
    // One message per job, although both write into the same expansion.
    EXPECT_EQ(std::count(editor.notified.begin(), editor.notified.end(), std::string(Notify::ExpansionsChanged)), 2);
}

TEST_F(FolderViewJobs, TrimmingCountsEveryEntryAndLeavesTrimmedFilesAlone)
{
    fs::create_directories(root / "Multi" / "Sub");
    // The text cannot be read as a multisample, so the job has nothing to save back. An unchanged
    // write time at the end shows that the file was left alone.
    std::ofstream(root / "Multi" / "Sub" / "damaged.qvms") << "not a multisample";
    std::ofstream(root / "Multi" / "readme.txt") << "x";
    const auto before = fs::last_write_time(root / "Multi" / "Sub" / "damaged.qvms");
    Merra::CCustomOptionMenu* menu = menuOf(root / "Multi");
    ASSERT_NE(menu, nullptr);
    editor.hints.clear();
    Merra::CMenuItem* trim = nullptr;
    // Looked up by tag, because the entry's position depends on what else the folder offers.
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->getTag() == CFolderView::kTrimMultisamplesTag)
            trim = menu->getEntry(i);
    ASSERT_NE(trim, nullptr);
    menu->getSelectCallback()(trim);
    waitForJobs();
    EXPECT_TRUE(hinted("re-save done: 100.00%"));
    EXPECT_EQ(editor.hints.back(), "");
    EXPECT_EQ(fs::last_write_time(root / "Multi" / "Sub" / "damaged.qvms"), before);
}

TEST_F(FolderViewJobs, AViewClosedDuringAJobWaitsForItsFilesAndHearsNothingAfterwards)
{
    fs::create_directories(root / "Many");
    // Twelve files give the job enough work to be busy still when the view is removed.
    for (int i = 0; i < 12; ++i)
        writeFolderViewWav(root / "Many" / ("s" + std::to_string(i) + ".wav"));
    Merra::CCustomOptionMenu* menu = menuOf(root / "Many");
    ASSERT_NE(menu, nullptr);
    menu->getSelectCallback()(rootEntry(menu, "Batchconvert granular samples"));
    frame->removeView(view);  // the view goes at once, while the job converts
    // waitForJobs would go through this pointer, so it cannot be used from here on. The files are
    // checked without any wait, which holds only if removing the view blocks until the job has
    // written them all.
    view = nullptr;
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(fs::is_regular_file(mine / "granular" / ("s" + std::to_string(i) + ".grnlr"))) << i;
    // Hints and messages up to the removal do not matter. After the clearing, the pump runs
    // whatever the job left in the queue, and none of it may reach the editor.
    editor.hints.clear();
    editor.notified.clear();
    fake->pump();
    EXPECT_TRUE(editor.hints.empty()) << "no hint after the view went";
    EXPECT_TRUE(editor.notified.empty()) << "no refresh either";
}

}  // namespace
