// The FILES tab's folder tree over generated folders on fake drives: the drives in letter order,
// files and sub-folders in natural order without dot folders or unusable files, the kinds, the
// lazy re-read that keeps the items of folders still there, long names, and the indents and
// colours of the drawn names on the software canvas with the built factory skin.
#include "source/content/browser/GUI_DrivedFolderSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/Merra_CSkinFile.h"
#include "platform/os/OsDrives.h"
#include "skin/BuiltFactorySkin.h"
#include "source/content/browser/CDrivesFolder.h"
#include "source/files/CDatabaseItemList.h"
#include "support/DisplayCanvas.h"

namespace {

namespace fs = std::filesystem;
using Merra::CColor;
using Merra::CDrivesFolder;
using Merra::CFolderItem;
using Merra::CRect;

// Drives by letter index, each with a scratch folder as its root.
class FolderTreeDrives : public os::IDriveProvider {
public:
    // Index 2 stands for C and 3 for D. The map is walked in key order whatever the order of
    // insertion.
    std::map<uint32_t, std::string> roots;

    // One bit is set for each letter: the C and D roots give 4 | 8 = 12.
    uint32_t presentDrives() override
    {
        uint32_t bits = 0;
        for (const auto& [letter, root] : roots)
            bits |= 1u << letter;
        return bits;
    }
    // Looking up an unknown letter would add an empty root for it, which presentDrives would then
    // report, so ask only for letters that are in the map.
    std::string rootText(uint32_t letter) override { return roots[letter]; }
    os::DriveType driveType(uint32_t) override { return os::kDriveFixed; }
    bool volumeLabel(uint32_t, std::string& label) override
    {
        // With an empty label the drive's name is built from its root text, which is what the
        // tests expect.
        label.clear();
        return true;
    }
    // Reports failure and leaves both outputs untouched.
    bool freeSpace(uint32_t, uint64_t&, uint64_t&) override { return false; }
};

// SetUp must have installed the drives before a test creates its GUI_DrivedFolderSource, which is
// why the tests create the source in their own bodies and not as a member here.
class FolderTree : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's name goes into the scratch path, so the tests of this fixture never share a
        // folder.
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        scratch = fs::path(testing::TempDir()) / ("folder-tree-" + name);
        // Clears what an aborted earlier run may have left, since a stray file would change the
        // expected lists.
        fs::remove_all(scratch);
        fs::create_directories(scratch / "d" / "Music");
        fs::create_directories(scratch / "c");
        drives.roots[3] = (scratch / "d").string() + "/";
        drives.roots[2] = (scratch / "c").string() + "\\";  // a root as a system would write it
        // The provider is handed over as a plain pointer to a member, so TearDown has to take it
        // back before the fixture is destroyed.
        os::installDriveProvider(&drives);
    }
    void TearDown() override
    {
        os::installDriveProvider(nullptr);
        fs::remove_all(scratch);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the next line runs.
    void touch(const fs::path& path) { std::ofstream(path) << "x"; }
    static std::vector<std::string> childNames(const CFolderItem* item)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < item->getNumChildren(); ++i)
            names.push_back(item->getChild(i)->getName());
        return names;
    }
    static std::vector<std::string> fileNames(const CFolderItem* item)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < item->getNumFiles(); ++i)
            names.push_back(item->getFile(i)->displayName);
        return names;
    }
    // The drive of letter D, opened.
    CFolderItem* openDriveD(Merra::GUI_DrivedFolderSource& source)
    {
        // C is child 0 and D is child 1, because the root lists the drives in letter order.
        CFolderItem* drive = source.getRoot()->getChild(1);
        // Opening is what triggers the read; without it the drive would have no children to
        // return.
        drive->setExpanded(true);
        return drive;
    }

    fs::path scratch;
    FolderTreeDrives drives;
    builtskin::FactorySkinModel skin;
};

// Expects the drives as children of an already open root, then opens D and checks that just one
// level is read.
TEST_F(FolderTree, TheRootListsTheDrivesInLetterOrderAndReadsNoFolderBeforeItIsOpened)
{
    touch(scratch / "d" / "a.wav");
    Merra::GUI_DrivedFolderSource source;
    CFolderItem* root = source.getRoot();
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->getDepth(), 0);
    const std::string c = (scratch / "c").string();
    const std::string d = (scratch / "d").string();
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"Drive (" + c + ")", "Drive (" + d + ")"}));
    auto* driveC = dynamic_cast<CDrivesFolder*>(root->getChild(0));
    ASSERT_NE(driveC, nullptr);
    EXPECT_EQ(driveC->getPath(), c + "/") << "backslashes turned forward";
    // A drive has depth 0 like the root and no parent, although the root lists it. Counting
    // therefore starts at the drive: Music is 1 and a folder inside it is 2.
    EXPECT_EQ(driveC->getDepth(), 0);
    EXPECT_EQ(driveC->getParent(), nullptr);
    ASSERT_NE(driveC->getFolderEntry(), nullptr);
    // Collecting the root again in its backslash form returns the very same entry, so both
    // spellings lead to one item in the list.
    EXPECT_EQ(driveC->getFolderEntry(), getDatabaseItemList().collect(drives.roots[2].c_str(), 1));

    CFolderItem* driveD = root->getChild(1);
    EXPECT_EQ(driveD->getNumFiles(), 0) << "nothing is read before the drive is opened";
    EXPECT_EQ(driveD->getNumChildren(), 0);
    // The same item goes from empty to filled: a.wav and Music appear, with Music one level deeper
    // than its drive.
    driveD->setExpanded(true);
    EXPECT_EQ(fileNames(driveD), std::vector<std::string>{"a.wav"});
    EXPECT_EQ(childNames(driveD), std::vector<std::string>{"Music"});
    EXPECT_EQ(driveD->getChild(0)->getDepth(), 1);

    // The one default drive is the file system's root.
    EXPECT_EQ(Merra::GUI_DrivedFolderSource::driveName("/"), "Drive (/)");
    // The trailing slash is dropped for a drive such as "C:/", but a root that is nothing but the
    // slash keeps it.
    EXPECT_EQ(Merra::GUI_DrivedFolderSource::driveName("C:/"), "Drive (C:)");
}

TEST_F(FolderTree, FilesAndFoldersComeInNaturalOrderWithTheirKinds)
{
    const fs::path music = scratch / "d" / "Music";
    // The names mix upper and lower case, and c10 is created before c9, so neither byte order nor
    // creation order would give the expected list. notes.txt and .hidden.wav must be left out.
    for (const char* name : {"c10.wav", "B.wav", "c9.wav", "a.wav", "notes.txt", "wave.table", "kit.sfz", "set.gtr",
                             "Lead.qrvl", "Pack.quorvelcontent", "Take.AIFF", ".hidden.wav"})
        touch(music / name);
    for (const char* name : {"Pad", ".git", "bass", "Folder 10", "Folder 2"})
        fs::create_directories(music / name);

    Merra::GUI_DrivedFolderSource source;
    CFolderItem* folder = openDriveD(source)->getChild(0);
    folder->setExpanded(true);
    // Letter case is ignored, so "bass" comes before "Folder 2", and numbers compare by value, so
    // 2 comes before 10.
    EXPECT_EQ(childNames(folder), (std::vector<std::string>{"bass", "Folder 2", "Folder 10", "Pad"}));
    EXPECT_EQ(fileNames(folder),
              (std::vector<std::string>{"a.wav", "B.wav", "c9.wav", "c10.wav", "kit.sfz", "Lead.qrvl",
                                        "Pack.quorvelcontent", "set.gtr", "Take.AIFF", "wave.table"}));
    // The ending decides the kind whatever its case, as Take.AIFF shows. wave.table is listed
    // although it is neither sample, preset nor expansion content.
    const std::map<std::string, int32_t> kinds = {
        {"a.wav", CFolderItem::kFileSample},        {"kit.sfz", CFolderItem::kFileSample},
        {"set.gtr", CFolderItem::kFileSample},      {"Take.AIFF", CFolderItem::kFileSample},
        {"Lead.qrvl", CFolderItem::kFilePreset},    {"Pack.quorvelcontent", CFolderItem::kFileExpansionContent},
        {"wave.table", CFolderItem::kFileOther},
    };
    for (int32_t i = 0; i < folder->getNumFiles(); ++i) {
        const CFolderItem::FileEntry* entry = folder->getFile(i);
        // The path must equal the plain join of folder and name, so a doubled or missing separator
        // would fail here.
        EXPECT_EQ(entry->path, (music / entry->displayName).string());
        // B.wav, c9.wav and c10.wav are not in the table; for them just the path is checked.
        if (kinds.count(entry->displayName)) {
            EXPECT_EQ(entry->kind, kinds.at(entry->displayName)) << entry->displayName;
        }
    }
    // An index outside 0 to getNumFiles() - 1 gives a null entry or an empty path. With ten files,
    // index 10 is the first one too high.
    EXPECT_EQ(folder->getFile(-1), nullptr);
    EXPECT_EQ(folder->getFile(folder->getNumFiles()), nullptr);
    EXPECT_EQ(folder->getFilePath(folder->getNumFiles()), "");
    EXPECT_EQ(folder->getFilePath(0), (music / "a.wav").string());
    auto* bass = dynamic_cast<CDrivesFolder*>(folder->getChild(0));
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(bass->getPath(), (music / "bass").string() + "/");
    EXPECT_EQ(bass->getDepth(), 2);
    EXPECT_EQ(bass->getParent(), folder);
}

// The disk is changed behind the tree's back, then refresh() is called. Item pointers held from
// before show which items survived.
TEST_F(FolderTree, AReReadKeepsTheItemsOfFoldersStillThereAndFollowsTheDisk)
{
    const fs::path music = scratch / "d" / "Music";
    fs::create_directories(music / "Bass" / "Sub");
    fs::create_directories(music / "Pads");
    fs::create_directories(music / "Keys");
    Merra::GUI_DrivedFolderSource source;
    CFolderItem* folder = openDriveD(source)->getChild(0);
    folder->setExpanded(true);
    ASSERT_EQ(childNames(folder), (std::vector<std::string>{"Bass", "Keys", "Pads"}));
    CFolderItem* bass = folder->getChild(0);
    // Bass is opened first so that it has an open state and a child of its own that a careless
    // re-read would lose.
    bass->setExpanded(true);
    ASSERT_EQ(childNames(bass), std::vector<std::string>{"Sub"});

    // One folder goes, one comes and a file is added, so a single refresh has to delete, insert
    // and keep items at once.
    fs::remove_all(music / "Keys");
    fs::create_directories(music / "Arps");
    touch(music / "new.wav");
    EXPECT_EQ(childNames(folder), (std::vector<std::string>{"Bass", "Keys", "Pads"})) << "until the next read";
    folder->refresh();
    EXPECT_EQ(childNames(folder), (std::vector<std::string>{"Arps", "Bass", "Pads"}));
    // Arps sorts before Bass, so the kept item moves from index 0 to 1. The pointer is compared
    // because a newly made item would have the same name.
    EXPECT_EQ(folder->getChild(1), bass) << "the open folder keeps its item";
    EXPECT_TRUE(bass->isExpanded());
    EXPECT_EQ(childNames(bass), std::vector<std::string>{"Sub"});
    EXPECT_EQ(fileNames(folder), std::vector<std::string>{"new.wav"});

    // Closing keeps what was read; a folder gone from the disk leaves an empty item.
    bass->setExpanded(false);
    EXPECT_EQ(bass->getNumChildren(), 1);
    fs::remove_all(music / "Bass");
    // The refresh works on a closed item too. Music is not refreshed here, so it still holds the
    // Bass item and the pointer stays valid.
    bass->refresh();
    EXPECT_EQ(bass->getNumChildren(), 0);
    EXPECT_EQ(bass->getNumFiles(), 0);
}

// The name is shortened for display only; paths built from the shortened name would point to a
// folder that does not exist.
TEST_F(FolderTree, ALongFolderNameIsCutForTheRowAndItsPathStaysWhole)
{
    // The longest name the file system allows.
    const std::string longName(255, 'n');
    fs::create_directories(scratch / "d" / longName);
    Merra::GUI_DrivedFolderSource source;
    CFolderItem* drive = openDriveD(source);
    CFolderItem* item = nullptr;
    // Music is also on this drive, so the long folder is found by length and not by position. Even
    // after the cut its name has more than 100 characters.
    for (int32_t i = 0; i < drive->getNumChildren(); ++i)
        if (std::string(drive->getChild(i)->getName()).size() > 100)
            item = drive->getChild(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(std::string(item->getName()), longName.substr(0, CFolderItem::kMaxNameLength));
    auto* folder = dynamic_cast<CDrivesFolder*>(item);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->getPath(), (scratch / "d" / longName).string() + "/");
    // The database entry must hold the whole path as well, not just the item.
    EXPECT_EQ(folder->getFolderEntry()->path, folder->getPath());
}

// The leftmost column holding ink brighter than the ground, or -1.
int firstInkColumn(const displaytest::Canvas& canvas)
{
    // Columns form the outer loop, so the first hit is the leftmost one at any height.
    for (int x = 0; x < canvas.width; ++x)
        for (int y = 0; y < canvas.height; ++y) {
            const CColor c = canvas.at(x, y);
            // The three channels add up to at most 765. A sum of 200 or less counts as ground,
            // which skips the faint edge of a smoothed letter.
            if (c.red + c.green + c.blue > 200)
                return x;
        }
    return -1;
}

// The brightest pixel, which lies inside a stroke of the text.
CColor brightestInk(const displaytest::Canvas& canvas)
{
    // Starts from black, so a canvas without ink returns black.
    CColor best(0, 0, 0, 255);
    for (int x = 0; x < canvas.width; ++x)
        for (int y = 0; y < canvas.height; ++y) {
            const CColor c = canvas.at(x, y);
            // Smoothed edges mix the text colour with the black ground, so the pixel with the
            // highest sum comes closest to the pure colour.
            if (c.red + c.green + c.blue > best.red + best.green + best.blue)
                best = c;
        }
    return best;
}

TEST_F(FolderTree, NamesAreIndentedByDepthAndDrawnInTheColourOfTheirKind)
{
    fs::create_directories(scratch / "d" / "Music" / "Loops");
    touch(scratch / "d" / "Music" / "kick.wav");
    touch(scratch / "d" / "Music" / "wave.table");
    touch(scratch / "d" / "Music" / "Pack.quorvelcontent");
    Merra::GUI_DrivedFolderSource source;
    CFolderItem* drive = openDriveD(source);
    CFolderItem* music = drive->getChild(0);
    music->setExpanded(true);
    CFolderItem* loops = music->getChild(0);
    const CRect row(0, 0, 300, 16);

    // Each call paints on a new black canvas, so no ink is left from an earlier drawing. finish()
    // comes before the canvas is returned and its pixels are read.
    auto drawn = [&](auto paint) {
        auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 300, 16);
        canvas->paint(CColor(0, 0, 0, 255));
        paint(canvas->context());
        canvas->finish();
        return canvas;
    };
    // The same word at each depth, so only the indent differs.
    drive->setName("Name");
    // Only the items are renamed, not the folders on disk, so nothing may re-read the tree from
    // here on.
    music->setName("Name");
    loops->setName("Name");
    const int driveInk = firstInkColumn(*drawn([&](Merra::CDrawContext* c) { drive->drawFolder(c, row, 0); }));
    const int musicInk = firstInkColumn(*drawn([&](Merra::CDrawContext* c) { music->drawFolder(c, row, 0); }));
    const int loopsInk = firstInkColumn(*drawn([&](Merra::CDrawContext* c) { loops->drawFolder(c, row, 0); }));
    ASSERT_GE(driveInk, 0);
    // The small allowance leaves room for the gap a font puts before its first letter.
    EXPECT_LT(driveInk, 4) << "a drive is not indented";
    // Each level adds 10 pixels: Music at depth 1 starts 10 after the drive, Loops at depth 2
    // starts 20 after it. Taking the difference cancels the gap before the letter.
    EXPECT_EQ(musicInk - driveInk, 10);
    EXPECT_EQ(loopsInk - driveInk, 20);
    EXPECT_FALSE(drive->wantsRedraw()) << "drawing answers the redraw request";

    Merra::CSkinFile* model = Merra::getSkinFile();
    // Each name reaches its colour through a skin key. wave.table, which has the kind kFileOther,
    // is expected in the colour of presets.
    const struct {
        const char* name;
        const char* key;
    } cases[] = {{"kick.wav", "browser.files.colors.files.samples"},
                 {"wave.table", "browser.files.colors.files.presets"},
                 {"Pack.quorvelcontent", "browser.files.colors.files.expansions"}};
    for (const auto& c : cases) {
        const CFolderItem::FileEntry* entry = nullptr;
        for (int32_t i = 0; i < music->getNumFiles(); ++i)
            if (music->getFile(i)->displayName == c.name)
                entry = music->getFile(i);
        ASSERT_NE(entry, nullptr) << c.name;
        // The request is set again for every row; otherwise the check at the end could pass
        // because an earlier drawing had already cleared it.
        music->requestRedraw();
        const CColor ink = brightestInk(*drawn([&](Merra::CDrawContext* ctx) { music->drawFile(ctx, row, entry, 0); }));
        const CColor expected = model->getColor(c.key);
        // The tolerance of 24 out of 255 allows for strokes too thin to cover a pixel fully.
        EXPECT_NEAR(ink.red, expected.red, 24) << c.name;
        EXPECT_NEAR(ink.green, expected.green, 24) << c.name;
        EXPECT_NEAR(ink.blue, expected.blue, 24) << c.name;
        EXPECT_FALSE(music->wantsRedraw()) << c.name;
    }
    // A null entry draws nothing and keeps the request.
    music->requestRedraw();
    // The result -1 means the canvas stayed black from edge to edge.
    EXPECT_EQ(firstInkColumn(*drawn([&](Merra::CDrawContext* c) { music->drawFile(c, row, nullptr, 0); })), -1);
    EXPECT_TRUE(music->wantsRedraw());
}

TEST(FolderTreeItem, ThePlainItemAcceptsEveryFileAndDeletesTheChildrenARereadNoLongerFinds)
{
    CFolderItem root(nullptr, nullptr, nullptr);
    // The child is created with new because root deletes it later; after addChild the test must
    // not delete it.
    auto* child = new CFolderItem("child", &root, nullptr);
    root.addChild(child);
    EXPECT_EQ(child->getDepth(), 1);
    EXPECT_TRUE(root.acceptsFile("notes.txt"));
    // This is the order a re-read uses: mark all children absent, mark those found again as
    // present, then delete the rest.
    root.markChildrenAbsent();
    child->markPresent();
    root.removeAbsentChildren();
    EXPECT_EQ(root.getNumChildren(), 1);
    // This time nothing marks the child present, so the removal deletes it and the child pointer
    // must not be used afterwards.
    root.markChildrenAbsent();
    root.removeAbsentChildren();
    EXPECT_EQ(root.getNumChildren(), 0) << "the absent child is deleted (address sanitizer)";

    CDrivesFolder folder("f", nullptr, nullptr);
    // Unlike the plain item, a drive folder filters by ending, ignoring case. The paths need not
    // exist, so the name alone decides.
    EXPECT_FALSE(folder.acceptsFile("/x/notes.txt"));
    EXPECT_TRUE(folder.acceptsFile("/x/KIT.SFZ"));
}

}  // namespace
