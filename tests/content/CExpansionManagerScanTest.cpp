/*
 * Lays out folders and container files in a temporary content location, lets the expansion manager
 * scan them, and checks which are listed, in what order and with what paths. The manager is a
 * single shared instance, so each test that uses it creates its ContentLocation first and fills it
 * before calling scan. The later tests work on the list after a scan: adding, unlisting and
 * releasing change it or its entries without sorting it again. The comparers are also tested
 * directly, on expansions that belong to no list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/content/CExpansion.h"
#include "source/content/CExpansionManager.h"
#include "support/ContentLocation.h"

namespace {

// Gives the text of an ".info" file: a name line and an id line, each ended by a carriage return
// and a line feed.
std::string scanInfo(const std::string& name, int64_t id) { return "Name=" + name + "\r\nUID=" + std::to_string(id) + "\r\n"; }

// Copies the names in list order without sorting them, so comparisons with the result also check
// the order.
std::vector<std::string> scannedNames()
{
    std::vector<std::string> names;
    for (const CExpansion* expansion : testsupport::ContentLocation::listed())
        names.emplace_back(expansion->infoName);
    return names;
}

// The extension is matched without regard to case, for folders and files alike. Names starting
// with a dot, names without the extension, folders without ".info" and files that are not
// containers are left out.
TEST(CExpansionManagerScan, FoldersAndContainersWithTheExtensionAreListedInListOrder)
{
    testsupport::ContentLocation location;
    location.folderExpansion("a.qvxp", scanInfo("Pack 10", 11));
    location.containerExpansion("B.QVXP", scanInfo("Pack 2", 12));
    location.folderExpansion("zz Factory.qvxp", scanInfo("zz Factory", CExpansionManager::kFactoryExpansionId));
    location.folderExpansion(".x.qvxp", scanInfo("Hidden", 13));
    location.folderExpansion("NoExtension", scanInfo("Plain folder", 14));
    location.folderExpansion("Empty.qvxp", "");  // an empty ".info" still reads
    location.writeFile("Broken.qvxp/readme.txt", "no .info here");
    location.writeFile("junk.qvxp", "not a container");
    location.scan();

    CExpansionManager& manager = CExpansionManager::getInstance();
    EXPECT_TRUE(manager.initialised);
    // The factory id comes first although "zz Factory" would be last by name. The empty name
    // follows, and "Pack 2" stands before "Pack 10" because digits are compared as numbers.
    EXPECT_EQ(scannedNames(), (std::vector<std::string>{"zz Factory", "", "Pack 2", "Pack 10"}));
    const CExpansion* folder = manager.findExpansionById(11);
    const CExpansion* container = manager.findExpansionById(12);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(folder->kind, CExpansion::kFolder);
    EXPECT_EQ(folder->rootPath, (location.expansions() / "a.qvxp").string());
    EXPECT_EQ(container->kind, CExpansion::kContainer);
    // The two kinds keep their location in different fields: a folder expansion in rootPath, a
    // container in containerPath with rootPath left empty.
    EXPECT_EQ(container->rootPath, "");
    EXPECT_EQ(container->containerPath, (location.expansions() / "B.QVXP").string());
    EXPECT_EQ(manager.findExpansionById(13), nullptr);
    EXPECT_EQ(manager.getExpansionName(12), "Pack 2");
    EXPECT_EQ(manager.getExpansionName(99), "unknown expansion");
    EXPECT_EQ(manager.contentFolder, (location.expansions()).string());
}

TEST(CExpansionManagerScan, TheScanLoadsTheRatingsOfTheExpansionsFolderFirst)
{
    testsupport::ContentLocation location;
    CRatingDatabase written;
    written.setRated("#ID#5/presets/Bass/Fat.qrvl", true);
    // The ratings have to be on disk before the scan, which reads them from this file in the
    // expansions folder. The second path was not rated and guards against a lookup that says yes
    // to everything.
    written.saveTo((location.expansions() / "rating.qvdb").string());
    location.scan();
    EXPECT_TRUE(CExpansionManager::getInstance().ratingDatabase.isRated("#ID#5/presets/Bass/Fat.qrvl"));
    EXPECT_FALSE(CExpansionManager::getInstance().ratingDatabase.isRated("#ID#5/presets/Bass/Thin.qrvl"));
}

TEST(CExpansionManagerScan, AMissingExpansionsFolderGivesAnEmptyListAndCountsAsScanned)
{
    testsupport::ContentLocation location;
    // The folder is removed after the location has been set up, so the scan meets a path that does
    // not exist. It still sets initialised, which is why the plain initialize further down leaves
    // the list empty and scan is needed to find "Late".
    std::filesystem::remove_all(location.expansions());
    location.scan();
    EXPECT_TRUE(CExpansionManager::getInstance().initialised);
    EXPECT_TRUE(location.listed().empty());

    // A second initialize does nothing until a rescan.
    location.folderExpansion("Late.qvxp", scanInfo("Late", 5));
    CExpansionManager::getInstance().initialize();
    EXPECT_TRUE(location.listed().empty());
    location.scan();
    EXPECT_EQ(scannedNames(), (std::vector<std::string>{"Late"}));
}

// Enough expansions that the sort partitions: a comparer that called two factories each
// other's predecessor would run past the ends.
TEST(CExpansionManagerScan, TwoFactoryIdsAmongManyExpansionsSortFirstAndCleanly)
{
    testsupport::ContentLocation location;
    // The names count down while the ids count up: k = 0 gives "Pack 40" and k = 39 gives "Pack
    // 1". Folders listed in creation order would therefore come out in the wrong order.
    for (int k = 0; k < 40; ++k)
        location.folderExpansion("E" + std::to_string(k) + ".qvxp", scanInfo("Pack " + std::to_string(40 - k), 1000 + k));
    location.folderExpansion("F1.qvxp", scanInfo("Zeta Factory", CExpansionManager::kFactoryExpansionId));
    location.containerExpansion("F2.qvxp", scanInfo("Alpha Factory", CExpansionManager::kFactoryExpansionId));
    location.scan();

    const std::vector<CExpansion*> list = location.listed();
    ASSERT_EQ(list.size(), 42u);
    // Just the ids are checked, since the two factories compare as equal and either may come
    // first.
    EXPECT_EQ(list[0]->getId(), CExpansionManager::kFactoryExpansionId);
    EXPECT_EQ(list[1]->getId(), CExpansionManager::kFactoryExpansionId);
    // The packs start at index 2, so index k holds "Pack " and k - 1: index 2 is "Pack 1" and
    // index 41 is "Pack 40".
    for (size_t k = 2; k < list.size(); ++k)
        EXPECT_EQ(std::string(list[k]->infoName), "Pack " + std::to_string(k - 1));
}

// Sorting needs a strict order, so two expansions that count as equal must give false both ways
// round. That holds for two factories and for names that differ in case alone.
TEST(CExpansionManagerScan, ComparersPutTheFactoryFirstAndNamesInNaturalOrder)
{
    CExpansion factory("", CExpansion::kFolder, nullptr);
    CExpansion otherFactory("", CExpansion::kFolder, nullptr);
    CExpansion lower("", CExpansion::kFolder, nullptr);
    CExpansion upper("", CExpansion::kFolder, nullptr);
    factory.expansionId = otherFactory.expansionId = CExpansionManager::kFactoryExpansionId;
    // The name is chosen to sort last, so the factory can come first by its id alone.
    // compareExpansionNames ignores the id and puts "pack 2" before it.
    std::snprintf(factory.infoName, sizeof(factory.infoName), "zzz");
    std::snprintf(lower.infoName, sizeof(lower.infoName), "pack 2");
    std::snprintf(upper.infoName, sizeof(upper.infoName), "PACK 2");
    EXPECT_TRUE(CExpansionManager::compareExpansions(&factory, &lower));
    EXPECT_FALSE(CExpansionManager::compareExpansions(&lower, &factory));
    EXPECT_FALSE(CExpansionManager::compareExpansions(&factory, &otherFactory));
    EXPECT_FALSE(CExpansionManager::compareExpansions(&otherFactory, &factory));
    EXPECT_FALSE(CExpansionManager::compareExpansions(&lower, &upper)) << "case is ignored";
    EXPECT_FALSE(CExpansionManager::compareExpansions(&upper, &lower));
    EXPECT_TRUE(CExpansionManager::compareExpansionNames(&lower, &factory));
}

TEST(CExpansionManagerScan, AFolderExpansionIsNotAddedTwiceAndAContainerThatDoesNotOpenIsDropped)
{
    testsupport::ContentLocation location;
    location.folderExpansion("One.qvxp", scanInfo("One", 1));
    location.scan();
    CExpansionManager& manager = CExpansionManager::getInstance();
    // The second argument says whether the name is a container file. "One.qvxp" is already listed
    // and is not added again; "Missing.qvxp" cannot be opened and leaves no entry behind.
    manager.addExpansion("One.qvxp", false);
    manager.addExpansion("Missing.qvxp", true);
    EXPECT_EQ(scannedNames(), (std::vector<std::string>{"One"}));

    location.folderExpansion("Two.qvxp", scanInfo("Two", 2));
    manager.addExpansion("Two.qvxp", false);
    EXPECT_EQ(scannedNames(), (std::vector<std::string>{"One", "Two"})) << "appended, not sorted";

    // The returned shared pointer keeps the expansion alive after it has left the list, so its
    // name can still be read. Passing the same object again gives null, as it is no longer listed.
    std::shared_ptr<CExpansion> unlisted = manager.unlistExpansion(manager.findExpansionById(1));
    ASSERT_NE(unlisted, nullptr);
    EXPECT_STREQ(unlisted->infoName, "One");
    EXPECT_EQ(scannedNames(), (std::vector<std::string>{"Two"}));
    EXPECT_EQ(manager.unlistExpansion(unlisted.get()), nullptr);
}

TEST(CExpansionManagerScan, ReleasingAContainerFileClosesTheExpansionsOfThatFileTitle)
{
    testsupport::ContentLocation location;
    location.containerExpansion("Drums.qvxp", scanInfo("Drums", 3), {{"drumkits/K.qvdk", "kit"}});
    location.containerExpansion("Bass.qvxp", scanInfo("Bass", 4), {{"drumkits/B.qvdk", "kit"}});
    location.scan();
    CExpansionManager& manager = CExpansionManager::getInstance();
    // The match uses the file title alone: folder, extension and case all differ from
    // "Drums.qvxp", yet that container is closed. "Bass" keeps its files, which shows that other
    // containers are left open.
    manager.releaseContainerFile("/somewhere/else/DRUMS.quorvelcontent");
    EXPECT_FALSE(manager.findExpansionById(3)->containsFile("/drumkits/K.qvdk"));
    EXPECT_TRUE(manager.findExpansionById(4)->containsFile("/drumkits/B.qvdk"));
    EXPECT_NE(manager.findExpansionById(3), nullptr) << "the expansion stays listed";
}

}  // namespace
