// The factory library installation guide in an editor-sized frame: its pages clicked through
// the fake window system with scripted file and folder choices, drops, the import and its error
// box, the folder search with and without a library, the editor closing while a task runs, and
// its pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Controls/Merra_CDragContainer.h"
#include "Controls/Merra_CFileSelector.h"
#include "Controls/Merra_CShapeView.h"
#include "ContentFixtures.h"
#include "ImportWindowFixtures.h"
#include "lib/Merra_CBasicMessageBox.h"
#include "platform/gui/dnd/DragData.h"
#include "source/content/CContentInstallationGuide.h"
#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "source/content/ContentImport.h"
#include "source/editor/CQuorvelContentUpdater.h"
#include "source/editor/EditorNotifications.h"
#include "source/presets/CConfigStore.h"
#include "support/BuildPaths.h"

using Merra::CContentInstallationGuide;
using Merra::CFileSelector;
using Merra::CPoint;
using Merra::CRect;
using Texts = std::vector<std::string>;

namespace {

// The panel lies at (400, 350)-(1343, 768) of the frame.
const CPoint kShortcutCentre(430, 738);
const CPoint kFirstNextCentre(871, 520);
const CPoint kChooseFolderCentre(871, 520);
const CPoint kFileNextCentre(1243, 728);
const CPoint kStartCentre(1243, 728);
const CPoint kSelectFileCentre(1150, 600);

std::string factoryInfo(int64_t id) { return "Name=Factory\r\nUID=" + std::to_string(id) + "\r\n"; }

// The container counts the items when it is made: the data comes first.
struct GuideDrop {
    explicit GuideDrop(const std::string& path) : data(withFile(path)) {}
    static gui::MemoryDragData withFile(const std::string& path)
    {
        gui::MemoryDragData files;
        files.addFile(path);
        return files;
    }
    gui::MemoryDragData data;
    Merra::CDragContainer drag{&data};
};

}  // namespace

class ContentInstallationGuideTest : public importwindow::ImportWindowTest {
protected:
    void SetUp() override
    {
        ImportWindowTest::SetUp();
        CContentInstallationGuide::setClosePauseMs(0);
        CConfigStore::registerSetting("DefaultPreset", "", "", 0, nullptr);
        CFileSelector::installBackend([this](const CFileSelector::Request& request, std::vector<std::string>& paths) {
            asked.push_back(request.title + " (" + std::to_string(request.kind) + ")");
            if (answer.empty())
                return false;
            paths = {answer};
            return true;
        });
        contentLocation = CConfigStore::getValue("ContentLocation");
        showContentInstallationGuide(frame.get());
        guide = dynamic_cast<CContentInstallationGuide*>(frame->getView(frame->getNbViews() - 1));
        ASSERT_NE(guide, nullptr);
    }
    void TearDown() override
    {
        CFileSelector::installBackend(nullptr);
        CContentInstallationGuide::setClosePauseMs(1000);
        ImportWindowTest::TearDown();
    }

    int shownPage() const
    {
        for (int i = 0; i < 3; ++i)
            if (guide->getPage(i)->isVisible())
                return i + 1;
        return 0;
    }
    Merra::CBasicMessageBox* topBox() const
    {
        return dynamic_cast<Merra::CBasicMessageBox*>(frame->getView(frame->getNbViews() - 1));
    }
    // Closed, the box goes at the next paint; until then it would take the clicks.
    void closeBox()
    {
        topBox()->close();
        windowtest::paintFrame(*frame, displaytest::Backend::kOpenGL);
        ASSERT_EQ(topBox(), nullptr);
    }
    std::string configText() const { return importfixture::textOf(CConfigStore::getPath()); }
    // Page 3 with the content file chosen through the file dialog.
    void toLocationPage(const std::string& file)
    {
        click(kFirstNextCentre);
        answer = file;
        click(kSelectFileCentre);
        click(kFileNextCentre);
        ASSERT_EQ(shownPage(), 3);
    }
    // A folder "<root>/files/Music" holding the expansions folder of a library below "Lib".
    std::string musicFolder(int64_t factoryId)
    {
        const std::filesystem::path music = location.content().parent_path() / "files" / "Music";
        std::filesystem::create_directories(music / "Lib" / "expansions" / "Factory.qvxp");
        std::filesystem::create_directories(music / "Other");
        testsupport::writeFileBytes(music / "Lib" / "expansions" / "Factory.qvxp" / ".info",
                                    contenttest::bytesOf(factoryInfo(factoryId)));
        return music.string();
    }

    CContentInstallationGuide* guide = nullptr;
    std::string answer;
    Texts asked;
    std::string contentLocation;
};

TEST_F(ContentInstallationGuideTest, PageTwosNextWaitsForAContentFileChosenOrDropped)
{
    EXPECT_EQ(shownPage(), 1);
    EXPECT_EQ(editortest::text(guide->getPanelRect()), editortest::text(CRect(400, 350, 1343, 768)));
    click(kFirstNextCentre);
    EXPECT_EQ(shownPage(), 2);
    EXPECT_FALSE(guide->getFileNextButton()->getEnabled());
    EXPECT_STREQ(guide->getImportFileLabel()->getDrawnText(), "Importfile: ");

    // Another kind of file changes nothing, and the drop is still taken.
    GuideDrop sample("/dl/kick.wav");
    EXPECT_TRUE(frame->onDrop(&sample.drag, CPoint(700, 600)));
    EXPECT_EQ(guide->getImportFilePath(), "");
    EXPECT_FALSE(guide->getFileNextButton()->getEnabled());

    GuideDrop package("/dl/Factory.quorvelcontent");
    EXPECT_TRUE(frame->onDrop(&package.drag, CPoint(700, 600)));
    EXPECT_EQ(guide->getImportFilePath(), "/dl/Factory.quorvelcontent");
    EXPECT_STREQ(guide->getImportFileLabel()->getDrawnText(), "Importfile: /dl/Factory.quorvelcontent");
    EXPECT_TRUE(guide->getFileNextButton()->getEnabled());

    // A chosen path of one character is no file; a cancelled dialog keeps the last choice.
    answer = "x";
    click(kSelectFileCentre);
    EXPECT_EQ(asked.back(), "Import Content File (1)");
    EXPECT_FALSE(guide->getFileNextButton()->getEnabled());
    answer = "/dl/Other.quorvelcontent";
    click(kSelectFileCentre);
    EXPECT_TRUE(guide->getFileNextButton()->getEnabled());
    answer.clear();
    click(kSelectFileCentre);
    EXPECT_EQ(guide->getImportFilePath(), "/dl/Other.quorvelcontent");
    EXPECT_TRUE(guide->getFileNextButton()->getEnabled());

    click(kFileNextCentre);
    EXPECT_EQ(shownPage(), 3);
}

TEST_F(ContentInstallationGuideTest, PageTwoNamesTheDownloadAddressSetting)
{
    // The second label of page 2 (after the two buttons) carries the address.
    auto labelText = [](CContentInstallationGuide* shown) {
        Merra::CViewContainer* page = shown->getPage(1);
        for (int32_t i = 0; i < page->getNbViews(); ++i)
            if (auto* label = dynamic_cast<Merra::CContentLabel*>(page->getView(i)))
                return std::string(label->getDrawnText());
        return std::string();
    };
    EXPECT_EQ(labelText(guide), "If you not already did, download the content file from: (no download address set)");
    CConfigStore::getValue("ContentDownloadURL") = "https://127.0.0.1:9/content";
    auto* second = new CContentInstallationGuide(CRect(0, 0, 943, 418), frame.get());
    EXPECT_EQ(labelText(second), "If you not already did, download the content file from: https://127.0.0.1:9/content");
    second->forget();
    CConfigStore::getValue("ContentDownloadURL") = "";
}

TEST_F(ContentInstallationGuideTest, StartWaitsForALocationAndAChosenFolderIsStoredWithSlashes)
{
    CConfigStore::getValue("ContentLocation") = "x";
    toLocationPage("/dl/F.quorvelcontent");
    EXPECT_FALSE(guide->getStartButton()->getEnabled()) << "a location of one character";
    struct Row {
        const char* chosen;
        const char* stored;
    } const rows[] = {{"D:\\Content\\", "D:/Content/"}, {"D:\\Other", "D:/Other/"}, {"/music/lib", "/music/lib/"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosen);
        answer = row.chosen;
        click(kChooseFolderCentre);
        EXPECT_EQ(asked.back(), "Choose Factory Library Folder (2)");
        EXPECT_EQ(CConfigStore::getValue("ContentLocation"), row.stored);
        EXPECT_NE(configText().find(row.stored), std::string::npos) << "saved";
        EXPECT_STREQ(guide->getLocationLabel()->getDrawnText(), row.stored);
        EXPECT_TRUE(guide->getStartButton()->getEnabled());
    }
    // A cancelled choice keeps the location.
    answer.clear();
    click(kChooseFolderCentre);
    EXPECT_EQ(CConfigStore::getValue("ContentLocation"), "/music/lib/");
    CConfigStore::getValue("ContentLocation") = contentLocation;
}

TEST_F(ContentInstallationGuideTest, AnImportedFactoryPackageHidesTheGuideAndTellsTheEditor)
{
    const std::string package = location.package("Factory.quorvelcontent",
                                                 {{".info", factoryInfo(CExpansionManager::kFactoryExpansionId)},
                                                  {"presets/DEFAULT.qrvl", "init"}});
    toLocationPage(package);
    ASSERT_TRUE(guide->getStartButton()->getEnabled());
    click(kStartCentre);
    EXPECT_FALSE(guide->getStartButton()->getEnabled()) << "while the import runs";
    ASSERT_TRUE(pumpUntil([this] { return !guide->isImportRunning(); }));
    EXPECT_TRUE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(contentMessages(), (Texts{"Notify:ConfigChanged", "Notify:ExpansionsChanged"}));
    EXPECT_TRUE(allNotifiedOnThisThread());
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"), contentLocation + "expansions/Factory.qvxp/presets/DEFAULT.qrvl");
}

TEST_F(ContentInstallationGuideTest, TheBuiltFactoryPackageInstallsTheLibraryWithItsDefaultPreset)
{
    // Dropped or chosen in "Select content file...", the package the build makes is taken; the
    // choice comes last and is the one imported.
    click(kFirstNextCentre);
    GuideDrop dropped(buildpaths::kFactoryPackage);
    EXPECT_TRUE(frame->onDrop(&dropped.drag, CPoint(700, 600)));
    EXPECT_EQ(guide->getImportFilePath(), buildpaths::kFactoryPackage);
    const std::filesystem::path chosen = location.content().parent_path() / "files" / "Factory.quorvelcontent";
    std::filesystem::copy_file(buildpaths::kFactoryPackage, chosen);
    answer = chosen.string();
    click(kSelectFileCentre);
    EXPECT_EQ(asked.back(), "Import Content File (1)");
    EXPECT_EQ(guide->getImportFilePath(), chosen.string());
    click(kFileNextCentre);
    ASSERT_EQ(shownPage(), 3);
    click(kStartCentre);
    ASSERT_TRUE(pumpUntil([this] { return !guide->isImportRunning(); }));
    EXPECT_EQ(topBox(), nullptr) << "no error box";
    EXPECT_FALSE(guide->isVisible());
    CExpansion* factory = CExpansionManager::getInstance().findExpansionById(CExpansionManager::kFactoryExpansionId);
    ASSERT_NE(factory, nullptr);
    EXPECT_STREQ(factory->infoName, "Factory");
    EXPECT_TRUE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
    const std::string defaultPreset = contentLocation + "expansions/Factory.qvxp/presets/DEFAULT.qrvl";
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"), defaultPreset);
    EXPECT_TRUE(std::filesystem::is_regular_file(defaultPreset));
    EXPECT_FALSE(CQuorvelContentUpdater::isUpdateNeeded()) << "its module presets are installed too";
}

TEST_F(ContentInstallationGuideTest, TheShortcutFindsTheBuiltLibraryInstalledElsewhere)
{
    // Installed into another content location, as make install with CONTENT_DIR does.
    const std::filesystem::path elsewhere = location.content().parent_path() / "files" / "Music" / "Library";
    CConfigStore::getValue("ContentLocation") = elsewhere.string() + "/";
    std::string message;
    ASSERT_TRUE(Merra::importContentFile(buildpaths::kFactoryPackage, nullptr, nullptr, CRect(), nullptr, message)) << message;
    CConfigStore::getValue("ContentLocation") = contentLocation;
    CExpansionManager::getInstance().rescan();
    ASSERT_FALSE(CExpansionManager::getInstance().isFactoryLibraryInstalled());

    answer = elsewhere.parent_path().parent_path().string();
    click(kShortcutCentre);
    ASSERT_TRUE(pumpUntil([this] { return !guide->isSearching(); }));
    EXPECT_EQ(CConfigStore::getValue("ContentLocation"), elsewhere.string() + "/");
    EXPECT_TRUE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
    EXPECT_FALSE(guide->isVisible());
    CConfigStore::getValue("ContentLocation") = contentLocation;
    CExpansionManager::getInstance().rescan();
}

TEST_F(ContentInstallationGuideTest, AFailedImportShowsItsMessageAsItStands)
{
    // A mapping that would leave the content location stops the import with its name.
    const std::string zip = location.zip("Factory.zip", {{"import.txt", "Presets=a\\%d\r\n"}, {"Presets/p.qrvl", "p"}});
    toLocationPage(zip);
    click(kStartCentre);
    ASSERT_TRUE(pumpUntil([this] { return !guide->isImportRunning(); }));
    Merra::CBasicMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTitle(), "Error!");
    EXPECT_EQ(box->getText(), "Cannot write file a\\%d");
    EXPECT_TRUE(guide->getStartButton()->getEnabled()) << "another try";
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(contentMessages(), Texts{});
}

TEST_F(ContentInstallationGuideTest, AFolderSearchThatMeetsTheLibraryMakesItsLocationTheContentLocation)
{
    const std::string music = musicFolder(CExpansionManager::kFactoryExpansionId);
    answer = music;
    click(kShortcutCentre);
    EXPECT_EQ(asked.back(), "Select Factory library Folder (2)");
    ASSERT_TRUE(pumpUntil([this] { return !guide->isSearching(); }));
    EXPECT_EQ(guide->getMessageView()->message, "parsing folders to locate factory content.\nThis may take a moment");
    const auto tried = std::find(editor.hints.begin(), editor.hints.end(), "Try to find the content!");
    ASSERT_NE(tried, editor.hints.end());
    EXPECT_NE(std::find(tried, editor.hints.end(), ""), editor.hints.end()) << "cleared afterwards";
    const std::string found = music + "/Lib/";
    EXPECT_EQ(CConfigStore::getValue("ContentLocation"), found);
    EXPECT_NE(configText().find(found), std::string::npos) << "saved";
    EXPECT_EQ(CConfigStore::getValue("DefaultPreset"), found + "expansions/Factory.qvxp/presets/DEFAULT.qrvl");
    EXPECT_TRUE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
    EXPECT_FALSE(guide->isVisible());
    EXPECT_EQ(contentMessages(), (Texts{"Notify:ConfigChanged", "Notify:ExpansionsChanged"}));
    EXPECT_TRUE(guide->getEnabled());
    EXPECT_FALSE(guide->getMessageView()->isVisible());
    EXPECT_EQ(editor.hints.back(), "");
    CConfigStore::getValue("ContentLocation") = contentLocation;
}

TEST_F(ContentInstallationGuideTest, AFailedSearchLeavesTheConfigurationFileAsItWas)
{
    // No library at all, and one whose id is not the factory's.
    for (const int64_t id : {int64_t(0), int64_t(12)}) {
        SCOPED_TRACE(id);
        std::string folder = location.content().parent_path().string() + "/files";
        if (id != 0)
            folder = musicFolder(id);
        CConfigStore::save();
        const std::string before = configText();
        answer = folder;
        click(kShortcutCentre);
        ASSERT_TRUE(pumpUntil([this] { return !guide->isSearching(); }));
        EXPECT_EQ(configText(), before);
        EXPECT_EQ(CConfigStore::getValue("ContentLocation"), contentLocation);
        EXPECT_FALSE(CExpansionManager::getInstance().isFactoryLibraryInstalled());
        Merra::CBasicMessageBox* box = topBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getTitle(), "Error");
        EXPECT_EQ(box->getText(), "Could not locate factory library!");
        closeBox();
        EXPECT_EQ(shownPage(), 1);
        EXPECT_TRUE(guide->getEnabled());
        EXPECT_TRUE(guide->isVisible());
        EXPECT_FALSE(guide->getMessageView()->isVisible());
        EXPECT_EQ(contentMessages(), Texts{});
    }
}

TEST_F(ContentInstallationGuideTest, ClosingTheEditorDuringASearchWaitsForItAndItsResultIsDropped)
{
    answer = musicFolder(CExpansionManager::kFactoryExpansionId);
    click(kShortcutCentre);
    frame->notify(nullptr, Notify::EditorWillBeClosed);
    EXPECT_FALSE(guide->isSearching());
    fake->pump();
    EXPECT_EQ(CConfigStore::getValue("ContentLocation"), contentLocation);
    EXPECT_TRUE(guide->getMessageView()->isVisible()) << "the search's end never ran";
    EXPECT_EQ(contentMessages(), Texts{});
}

TEST_F(ContentInstallationGuideTest, ClosingTheEditorDuringAnImportStopsItAndWaitsForIt)
{
    std::vector<importfixture::Entry> entries = {{".info", factoryInfo(CExpansionManager::kFactoryExpansionId)}};
    for (int k = 0; k < 200; ++k)
        entries.push_back({"Presets/p" + std::to_string(k) + ".qrvl", std::string(2000, 'p')});
    toLocationPage(location.package("Big.quorvelcontent", entries));
    click(kStartCentre);
    frame->notify(nullptr, Notify::EditorWillBeClosed);
    EXPECT_FALSE(guide->isImportRunning());
    fake->pump();
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(contentMessages(), Texts{});
}

TEST_F(ContentInstallationGuideTest, TheGuideDimsTheEditorAndDrawsItsPanelWithShadowGradientAndTitle)
{
    auto* editorBehind = new Merra::CShapeView(CRect(0, 0, 1743, 1118), Merra::CShapeView::kRectangle, Merra::kDrawFilled);
    editorBehind->fillColour = Merra::CColor(128, 128, 128, 255);
    frame->addViewBefore(editorBehind, guide);
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kOpenGL, 1743, 1118);
    canvas->context()->setClipRect(CRect(0, 0, 1743, 1118));
    frame->setDirty(true);
    frame->draw(canvas->context());
    canvas->finish();
    auto near = [&](int x, int y, int r, int g, int b) {
        const Merra::CColor c = canvas->at(x, y);
        return std::abs(c.red - r) <= 3 && std::abs(c.green - g) <= 3 && std::abs(c.blue - b) <= 3;
    };
    const int dimmed = 128 * 95 / 255;
    for (const CPoint& outside : {CPoint(100, 100), CPoint(1700, 1100), CPoint(200, 600), CPoint(1500, 360)}) {
        SCOPED_TRACE(std::to_string(outside.x) + ", " + std::to_string(outside.y));
        EXPECT_TRUE(near(int(outside.x), int(outside.y), dimmed, dimmed, dimmed));
    }
    // The shadow: 10 px right of and below the panel.
    const int shaded = dimmed * 155 / 255;
    EXPECT_TRUE(near(1348, 600, shaded, shaded, shaded));
    EXPECT_TRUE(near(900, 774, shaded, shaded, shaded));
    EXPECT_TRUE(near(1348, 355, dimmed, dimmed, dimmed)) << "above the shadow's top";
    EXPECT_TRUE(near(405, 774, dimmed, dimmed, dimmed)) << "left of the shadow";
    // The panel's gradient from its top edge to its bottom edge.
    EXPECT_TRUE(near(420, 352, 74, 74, 64));
    EXPECT_TRUE(near(420, 766, 32, 32, 32));
    // The title's white ink in the band 10 to 60 below the top.
    int ink = 0;
    for (int y = 362; y < 408; ++y)
        for (int x = 500; x < 1250; ++x)
            ink += canvas->at(x, y).red > 230 && canvas->at(x, y).blue > 230 ? 1 : 0;
    EXPECT_GT(ink, 500);
    int above = 0;
    for (int x = 500; x < 1250; ++x)
        above += canvas->at(x, 356).red > 230 ? 1 : 0;
    EXPECT_EQ(above, 0);
}

TEST_F(ContentInstallationGuideTest, TheSearchLooksSixNamesDownAndALibraryAtTheTopNamesTheParent)
{
    const std::filesystem::path root = location.content().parent_path() / "files" / "Search";
    struct Row {
        const char* chosen;   // below root
        const char* library;  // below the chosen folder
        const char* location;  // below root; null: not found
    } const rows[] = {
        {"Chosen", "Lib/expansions/Factory.qvxp", "Chosen/Lib/"},
        {"Chosen", "1/2/3/4/expansions/FACTORY.QVXP", "Chosen/1/2/3/4/"},
        {"Chosen", "1/2/3/4/5/expansions/Factory.qvxp", nullptr},
        // The chosen folder is the expansions folder itself: its parent is the location.
        {"Store/expansions", "Factory.qvxp", "Store/"},
        // Met, but the folder above is no content location holding it.
        {"Chosen", "Factory.qvxp", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.chosen) + " " + row.library);
        std::filesystem::remove_all(root);
        const std::filesystem::path library = root / row.chosen / row.library;
        std::filesystem::create_directories(library);
        testsupport::writeFileBytes(library / ".info", contenttest::bytesOf(factoryInfo(CExpansionManager::kFactoryExpansionId)));
        guide->setVisible(true);
        answer = (root / row.chosen).string() + "/";
        click(kShortcutCentre);
        ASSERT_TRUE(pumpUntil([this] { return !guide->isSearching(); }));
        if (row.location) {
            EXPECT_EQ(CConfigStore::getValue("ContentLocation"), root.string() + "/" + row.location);
            EXPECT_FALSE(guide->isVisible());
        } else {
            EXPECT_EQ(CConfigStore::getValue("ContentLocation"), contentLocation);
            ASSERT_NE(topBox(), nullptr);
            EXPECT_EQ(topBox()->getText(), "Could not locate factory library!");
            closeBox();
        }
        CConfigStore::getValue("ContentLocation") = contentLocation;
        CExpansionManager::getInstance().rescan();
    }
}
