// An opened expansion on the expansion browser page: the folder column's order and row height,
// the preset list's rows and order, loading by double click and by the right arrow, the arrow
// keys running over into the neighbouring folders, the favourite star and its menu entry, and
// the refills that keep or reset the selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CORE/Lock.h"
#include "framework/CKeyCode.h"
#include "lib/Merra_CFrame.h"
#include "Controls/Merra_CMenuItem.h"
#include "Controls/Merra_CustomOptionMenu.h"
#include "source/content/CExpansionManager.h"
#include "source/content/CRatingDatabase.h"
#include "source/content/expansionbrowser/CExpansionBrowser.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FileItemView.h"
#include "source/content/expansionbrowser/CExpansionBrowser_FolderView.h"
#include "source/editor/CQuorvelEditor.h"
#include "source/editor/EditorNotifications.h"
#include "source/engine/CQuorvel.h"
#include "source/engine/CoreNotifications.h"
#include "source/presets/CQuorvelPreset.h"
#include "source/presets/CUndoManager.h"
#include "support/ContentLocation.h"
#include "support/DisplayCanvas.h"
#include "support/EditorFixtures.h"
#include "support/InEditorWindowFixtures.h"
#include "support/MessageRecorderView.h"
#include "support/TestSupport.h"

using Merra::CExpansionBrowser;
using Merra::CExpansionBrowser_FileItemView_List;
using Merra::CExpansionBrowser_FolderView;

namespace {

// A core with its page in a frame, over a scratch content location whose folder expansions
// hold copies of one saved preset.
class FolderViewWorld {
public:
    FolderViewWorld() : core_(std::make_unique<CQuorvel>(nullptr)), frame_(Merra::CRect(0, 0, 600, 500), nullptr, &host_)
    {
        const std::string scratch = (location.config().root() / "template.qrvl").string();
        EXPECT_TRUE(core_->getPresetHolder()->savePresetFile(scratch.c_str(), false));
        presetBytes = testsupport::readFileBytes(scratch);
        core_->getUndoManager()->clear();
        watch = new testsupport::MessageRecorderView();
        frame_.addView(watch);
    }
    ~FolderViewWorld()
    {
        // As the editor does before its window goes: the menus let go of the frame.
        page().notify(nullptr, Notify::EditorWillBeClosed);
        if (pageInFrame_)
            frame_.removeView(&page(), true);
    }

    // A folder expansion with the given files under its presets folder ("Folder/name.ext").
    void install(int id, const std::vector<std::string>& files)
    {
        testsupport::ContentLocation::Entries entries;
        for (const std::string& file : files)
            entries.push_back({"presets/" + file, std::string(presetBytes.begin(), presetBytes.end())});
        location.folderExpansion("X" + std::to_string(id) + ".qvxp",
                                 "Name=X" + std::to_string(id) + "\r\nUID=" + std::to_string(id) +
                                     "\r\nPresets=/presets\r\n",
                                 entries);
    }
    void scanAndOpen(int id)
    {
        location.scan();
        if (!pageInFrame_) {
            page().remember();
            frame_.addView(&page());
            pageInFrame_ = true;
        }
        open(id);
    }
    void open(int id) { page().showExpansion(CExpansionManager::getInstance().findExpansionById(uint64_t(id))); }

    CExpansionBrowser& page() { return *core_->getQuorvelEditor()->getExpansionBrowser(); }
    CExpansionBrowser_FolderView& folders() { return *page().folderViewContainer->folderView; }
    CExpansionBrowser_FileItemView_List& list() { return *page().folderViewContainer->fileItemView->list; }
    CQuorvelPreset& presets() { return *core_->getPresetHolder(); }
    CUndoManager& undo() { return *core_->getUndoManager(); }

    std::vector<std::string> folderNames()
    {
        std::vector<std::string> names;
        for (const auto& row : folders().rows)
            names.push_back(row.name);
        return names;
    }
    std::vector<std::string> fileNames()
    {
        std::vector<std::string> names;
        for (const auto& entry : list().entries)
            names.push_back(entry.displayName);
        return names;
    }
    std::string selectedFolder()
    {
        const auto* folder = folders().selectedFolder();
        return folder ? folder->name : "";
    }
    std::string selectedFile()
    {
        const int32_t row = list().getSelectedRow();
        return row >= 0 && size_t(row) < list().entries.size() ? list().entries[size_t(row)].displayName : "";
    }
    std::string current()
    {
        presets().waitForPendingLoad();
        Core::Threads::ScopedLock guard(&presets().lock);
        return presets().presetOrigin;
    }
    // A mouse-down on a row as the data browser hands it on: the row selected first.
    Merra::CMouseEventResult press(int32_t row, Merra::CButtonState buttons, Merra::CPoint where = Merra::CPoint(5, 5))
    {
        list().setSelectedRow(row, false);
        list().dbSelectionChanged(&list());
        return list().dbOnMouseDown(where, buttons, row, 0, &list());
    }
    int32_t key(uint8_t code)
    {
        Merra::CKeyCode key;
        key.virtualKey = code;
        return list().onKeyDown(key);
    }

    testsupport::ContentLocation location;
    std::vector<uint8_t> presetBytes;
    testsupport::MessageRecorderView* watch = nullptr;

private:
    std::unique_ptr<CQuorvel> core_;
    editortest::RecordingEditor host_{nullptr, 600, 500};
    Merra::CFrame frame_;
    bool pageInFrame_ = false;
};

constexpr uint8_t kFolderTestKeyLeft = 11;
constexpr uint8_t kFolderTestKeyUp = 12;
constexpr uint8_t kFolderTestKeyRight = 13;
constexpr uint8_t kFolderTestKeyDown = 14;

}  // namespace

TEST(ExpansionFolderView, FoldersSortNaturallyWithoutCaseAndRowsAreAtLeastThirtyHigh)
{
    FolderViewWorld world;
    world.install(5, {"Pad 10/a.qrvl", "pad 2/a.qrvl", "Pad 1/a.qrvl"});
    world.scanAndOpen(5);
    EXPECT_EQ(world.folderNames(), (std::vector<std::string>{"Pad 1", "pad 2", "Pad 10"}));
    EXPECT_GE(world.folders().rowHeight, 30);
    EXPECT_GE(world.folders().getCellBounds(0, 0).getHeight(), 30);
    for (const auto& row : world.folders().rows)
        EXPECT_NE(row.icon, nullptr) << row.name;
    EXPECT_EQ(world.selectedFolder(), "Pad 1") << "an opened expansion starts at its first folder";
}

TEST(ExpansionFolderView, OnlyPresetsAreListedInThePagesNameOrder)
{
    FolderViewWorld world;
    world.install(6, {"Mixed/a.qrvl", "Mixed/B.QRVL", "Mixed/c.wav", "Tags/ZZ Apple.qrvl", "Tags/AA Zed.qrvl"});
    world.scanAndOpen(6);
    ASSERT_EQ(world.selectedFolder(), "Mixed");
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"a", "B"}));
    EXPECT_EQ(world.list().entries[1].reference, "#ID#6/presets/Mixed/B.QRVL");

    world.page().folderViewContainer->fileItemView->showFolder(6, "Tags", true);
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"AA Zed", "ZZ Apple"})) << "mode 0 keeps the tag";
    world.page().sortMode = 1;
    world.page().folderViewContainer->fileItemView->showFolder(6, "Tags", true);
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"ZZ Apple", "AA Zed"})) << "mode 1 skips it";
}

TEST(ExpansionFolderView, ADoubleClickOrTheRightArrowLoadsASingleClickOnlySelects)
{
    FolderViewWorld world;
    world.install(8, {"Bass/One.qrvl", "Bass/Two.qrvl"});
    world.scanAndOpen(8);
    const std::string before = world.current();
    const int32_t steps = world.undo().getStepCount();

    EXPECT_EQ(world.press(1, Merra::kLButton), Merra::kMouseEventHandled);
    EXPECT_EQ(world.current(), before) << "a single click loads nothing";
    EXPECT_EQ(world.watch->count(Notify::ShowLoadProgress), 0);

    EXPECT_EQ(world.press(1, Merra::kLButton | Merra::kDoubleClick), Merra::kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(world.current(), "#ID#8/presets/Bass/Two.qrvl");
    EXPECT_EQ(world.watch->count(Notify::ShowLoadProgress), 1);
    ASSERT_EQ(world.undo().getStepCount(), steps + 1);
    const char* name = nullptr;
    world.undo().getStepName(world.undo().getStepCount() - 1, &name);
    EXPECT_STREQ(name, "load preset");

    world.list().setSelectedRow(0, false);
    EXPECT_EQ(world.key(kFolderTestKeyRight), 1);
    EXPECT_EQ(world.current(), "#ID#8/presets/Bass/One.qrvl");
    EXPECT_EQ(world.key(kFolderTestKeyLeft), -1);
    EXPECT_EQ(world.current(), "#ID#8/presets/Bass/One.qrvl") << "left does nothing";
}

TEST(ExpansionFolderView, UpAndDownRunOverIntoTheNeighbouringFoldersAndWrap)
{
    FolderViewWorld world;
    world.install(9, {"A/a1.qrvl", "A/a2.qrvl", "B/b1.qrvl", "C/c1.qrvl", "C/c2.qrvl"});
    world.scanAndOpen(9);
    ASSERT_EQ(world.selectedFolder(), "A");
    world.list().setSelectedRow(0, false);

    struct Step {
        uint8_t key;
        const char* folder;
        const char* file;
    } const steps[] = {
        {kFolderTestKeyUp, "C", "c2"},    // before the first folder comes the last, at its last row
        {kFolderTestKeyUp, "C", "c1"},
        {kFolderTestKeyDown, "C", "c2"},
        {kFolderTestKeyDown, "A", "a1"},  // past the last folder comes the first, at its first row
        {kFolderTestKeyDown, "A", "a2"},
        {kFolderTestKeyDown, "B", "b1"},
        {kFolderTestKeyUp, "A", "a2"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(world.key(step.key), 1);
        EXPECT_EQ(world.selectedFolder(), step.folder);
        EXPECT_EQ(world.selectedFile(), step.file);
    }
}

TEST(ExpansionFolderView, TheStarTogglesOnTheSecondClickAndIsSavedAtOnce)
{
    FolderViewWorld world;
    world.install(10, {"Keys/Soft.qrvl", "Keys/Hard.qrvl"});
    world.scanAndOpen(10);
    auto& list = world.list();
    list.showFavourites = true;
    const std::string reference = list.entries[0].reference;
    CRatingDatabase& ratings = CExpansionManager::getInstance().ratingDatabase;
    ASSERT_EQ(ratings.getRating(reference.c_str()), 0);

    Merra::CRect row = list.getCellBounds(0, 0);
    row.offset(Merra::CPoint(-row.left, -row.top));
    const Merra::CRect star = list.starRect(row);
    const Merra::CPoint onStar(star.left + 1, star.top + 1);
    world.press(0, Merra::kLButton, onStar);
    EXPECT_EQ(list.entries[0].favourite, 0) << "the first click only picks the row";
    world.press(0, Merra::kLButton, onStar);
    EXPECT_EQ(list.entries[0].favourite, 1);
    CRatingDatabase onDisk;
    onDisk.loadFrom(CRatingDatabase::defaultFilePath());
    EXPECT_EQ(onDisk.getRating(reference.c_str()), 1) << "written at once";
    world.press(0, Merra::kLButton, onStar);
    EXPECT_EQ(list.entries[0].favourite, 0);
    onDisk.loadFrom(CRatingDatabase::defaultFilePath());
    EXPECT_EQ(onDisk.getRating(reference.c_str()), 0);

    // Without the stars the same place is an ordinary row click.
    list.showFavourites = false;
    world.press(1, Merra::kLButton, onStar);
    world.press(1, Merra::kLButton, onStar);
    EXPECT_EQ(list.entries[1].favourite, 0);
    EXPECT_EQ(list.getSelectedRow(), 1);
}

TEST(ExpansionFolderView, TheMenusFavouriteEntryOnlySets)
{
    FolderViewWorld world;
    world.install(11, {"Keys/Soft.qrvl"});
    world.scanAndOpen(11);
    auto& list = world.list();
    world.press(0, Merra::kRButton);
    Merra::CCustomOptionMenu* menu = list.contextMenu;
    ASSERT_EQ(menu->getNbEntries(), 6);
    for (int32_t tag = 1; tag <= 4; ++tag)
        EXPECT_FALSE(menu->findEntryByTag(tag)->isEnabled()) << tag;
    Merra::CMenuItem* mark = menu->findEntryByTag(5);
    ASSERT_NE(mark, nullptr);
    EXPECT_STREQ(mark->getTitle(), "Mark as Favourite");
    for (int pass = 0; pass < 2; ++pass) {
        menu->getSelectCallback()(mark);
        EXPECT_EQ(list.entries[0].favourite, 1) << pass;
        EXPECT_EQ(CExpansionManager::getInstance().ratingDatabase.getRating(list.entries[0].reference.c_str()), 1);
    }
    menu->closePopup();
}

TEST(ExpansionFolderView, RefillsKeepTheSelectionAndAnotherExpansionStartsAtItsFirstFolder)
{
    FolderViewWorld world;
    world.install(12, {"A/a1.qrvl", "B/b1.qrvl", "B/b2.qrvl"});
    world.install(13, {"Z/z1.qrvl", "Y/y1.qrvl"});
    world.scanAndOpen(12);
    world.folders().stepFolder(1);
    world.list().setSelectedRow(1, false);
    ASSERT_EQ(world.selectedFile(), "b2");

    world.location.writeFile("X12.qvxp/presets/B/b0.qrvl", std::string(world.presetBytes.begin(), world.presetBytes.end()));
    world.page().notify(nullptr, Notify::PresetSaved);
    world.page().folderViewContainer->notify(nullptr, Notify::PresetSaved);
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"b0", "b1", "b2"})) << "refilled";
    EXPECT_EQ(world.list().getSelectedRow(), 1) << "the selected row kept";
    EXPECT_EQ(world.selectedFolder(), "B");

    world.open(12);
    EXPECT_EQ(world.selectedFolder(), "B") << "the same expansion again keeps its folder";
    world.open(13);
    EXPECT_EQ(world.selectedFolder(), "Y");
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"y1"}));
}

namespace {

constexpr int kFolderTestRowWidth = 300;
constexpr int kFolderTestRowHeight = 24;

// One preset row drawn onto black; the leftmost column of bright (text) ink left of the star.
struct PresetRowPicture {
    PresetRowPicture(CExpansionBrowser_FileItemView_List& list, int32_t row)
        : canvas(kFolderTestRowWidth, kFolderTestRowHeight)
    {
        canvas.paint(Merra::CColor(0, 0, 0, 255));
        list.dbDrawCell(canvas.context(), Merra::CRect(0, 0, kFolderTestRowWidth, kFolderTestRowHeight), row, 0, 0,
                        &list);
        canvas.finish();
    }
    int textLeft() const
    {
        for (int x = 0; x < kFolderTestRowWidth / 2; ++x)
            for (int y = 0; y < kFolderTestRowHeight; ++y)
                if (canvas.at(x, y).red > 120)
                    return x;
        return -1;
    }
    int inkIn(const Merra::CRect& rect) const
    {
        int n = 0;
        for (int x = int(rect.left); x < int(rect.right); ++x)
            for (int y = int(rect.top); y < int(rect.bottom); ++y) {
                const Merra::CColor c = canvas.at(x, y);
                n += c.red + c.green + c.blue > 60 ? 1 : 0;
            }
        return n;
    }
    displaytest::AggCanvas canvas;
};

}  // namespace

TEST(ExpansionFolderView, AHoveredRowsTextSlidesEightPixelsRightOverAQuarterSecond)
{
    windowtest::FixedTick tick;
    FolderViewWorld world;
    world.install(14, {"Keys/Soft.qrvl", "Keys/Hard.qrvl"});
    world.scanAndOpen(14);
    auto& list = world.list();
    list.setSelectedRow(-1, false);
    const int rest = PresetRowPicture(list, 1).textLeft();
    ASSERT_GE(rest, 0) << "the name is drawn";

    list.dbOnMouseMoved(Merra::CPoint(5, 5), 0, 1, 0, &list);
    EXPECT_EQ(PresetRowPicture(list, 1).textLeft(), rest) << "the slide has just begun";
    tick.advance(125);
    EXPECT_EQ(PresetRowPicture(list, 1).textLeft(), rest + 6) << "8 x 3t / (2t + 1) at t = 0.5";
    tick.advance(125);
    EXPECT_EQ(PresetRowPicture(list, 1).textLeft(), rest + 8);
    tick.advance(1000);
    EXPECT_EQ(PresetRowPicture(list, 1).textLeft(), rest + 8) << "it stays there";

    list.dbOnMouseExited(Merra::CPoint(), 0, &list);
    tick.advance(250);
    EXPECT_EQ(PresetRowPicture(list, 1).textLeft(), rest) << "and slides back once the mouse leaves";
}

TEST(ExpansionFolderView, StarsAreDrawnOnlyWithFavouritesShown)
{
    FolderViewWorld world;
    world.install(15, {"Keys/Soft.qrvl"});
    world.scanAndOpen(15);
    auto& list = world.list();
    list.setSelectedRow(-1, false);
    const Merra::CRect star = list.starRect(Merra::CRect(0, 0, kFolderTestRowWidth, kFolderTestRowHeight));
    list.showFavourites = false;
    EXPECT_EQ(PresetRowPicture(list, 0).inkIn(star), 0);
    list.showFavourites = true;
    EXPECT_GT(PresetRowPicture(list, 0).inkIn(star), 0);
}

TEST(ExpansionFolderView, ARightClickInAContainerExpansionOpensNoMenu)
{
    FolderViewWorld world;
    world.location.containerExpansion("C16.qvxp", "Name=C16\r\nUID=16\r\nPresets=/presets\r\n",
                                      {{"presets/Keys/Soft.qrvl", std::string(world.presetBytes.begin(),
                                                                               world.presetBytes.end())}});
    world.scanAndOpen(16);
    ASSERT_EQ(world.fileNames(), (std::vector<std::string>{"Soft"}));
    EXPECT_EQ(world.list().entries[0].reference, "#ID#16/presets/Keys/Soft.qrvl");
    EXPECT_EQ(world.press(0, Merra::kRButton), Merra::kMouseEventHandled);
    EXPECT_EQ(world.list().contextMenu->getNbEntries(), 0) << "the menu was never filled";
}

TEST(ExpansionFolderView, ARenameStaysInTheFolderAndNeverReplacesAFile)
{
    FolderViewWorld world;
    world.install(17, {"Keys/a.qrvl", "Keys/b.qrvl"});
    world.scanAndOpen(17);
    auto& list = world.list();
    const std::filesystem::path folder = world.location.expansions() / "X17.qvxp" / "presets" / "Keys";

    list.renameSource = list.entries[1].reference;  // b
    list.dbCellTextChanged(1, 0, "a", &list);
    EXPECT_TRUE(std::filesystem::exists(folder / "a.qrvl"));
    EXPECT_TRUE(std::filesystem::exists(folder / "b.qrvl")) << "a move onto an existing name fails";
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(world.presetBytes, testsupport::readFileBytes((folder / "a.qrvl").string()));

    list.renameSource = list.entries[0].reference;  // a
    list.dbCellTextChanged(0, 0, "../x", &list);
    EXPECT_TRUE(std::filesystem::exists(folder / "x.qrvl")) << "cleaned into a name inside the folder";
    EXPECT_FALSE(std::filesystem::exists(folder / "a.qrvl"));
    EXPECT_EQ(world.fileNames(), (std::vector<std::string>{"b", "x"}));
}
