#include "source/online/ContentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "ImportTestSupport.h"
#include "content/ContentFixtures.h"
#include "core/ZipFixtures.h"

namespace {

using importtest::filesUnder;
using importtest::writePackage;

TEST(ContentManager, ScanRecordsOneUidPerInstalledExpansionInListingOrder)
{
    contenttest::ContentFolder folder;
    folder.writeText("expansions/Folder.qvxp/.info", "Name=Folder\r\nUID=42\r\n");
    writePackage(folder.path("expansions/Bare.qvxp"), {{"presets/a.qrvl", "a"}});
    writePackage(folder.path("expansions/Other.qvxp"), {{".info", "Name=Other\nUID=763165x\n"}});
    writePackage(folder.path("expansions/a.qvxp"), {{".info", "UID=7\n"}});
    folder.writeText("expansions/NoInfo.qvxp/presets/b.qrvl", "b");
    folder.writeText("expansions/.hidden.qvxp/.info", "UID=8\n");
    folder.writeText("expansions/notes.txt", "UID=9\n");
    const std::map<std::string, uint64_t> uids{
        {"/Folder.qvxp", 42}, {"Bare.qvxp", 0}, {"Other.qvxp", 763165}, {"/NoInfo.qvxp", 0}};
    std::vector<std::string> listing;
    Core::list_files(folder.path("expansions").c_str(), listing);
    std::vector<uint64_t> expected;
    for (const std::string& name : listing)
        if (uids.count(name))
            expected.push_back(uids.at(name));
    ASSERT_EQ(expected.size(), 4u);

    BManager::ContentManager manager;
    // The window passes the location without a trailing separator.
    std::string location = folder.path("x");
    location.pop_back();
    location.pop_back();
    manager.set_content_path(location.c_str());
    manager.scan_installed_expansions();
    EXPECT_EQ(manager.get_installed_ids(), expected);
    EXPECT_TRUE(manager.is_expansion_installed(42));
    EXPECT_TRUE(manager.is_expansion_installed(0));
    EXPECT_TRUE(manager.is_expansion_installed(763165));
    EXPECT_FALSE(manager.is_expansion_installed(7));
    EXPECT_FALSE(manager.is_expansion_installed(8));

    manager.scan_installed_expansions();
    std::vector<uint64_t> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(manager.get_installed_ids(), twice);

    manager.set_content_path(location.c_str());
    EXPECT_TRUE(manager.get_installed_ids().empty());
    EXPECT_FALSE(manager.is_expansion_installed(42));
}

// What an unpack worker reported, read by the test after the worker ended.
struct UnpackRecord {
    std::mutex lock;
    std::vector<float> progress;
    std::vector<std::string> done;

    BManager::ContentManager::ProgressCallback progressCallback()
    {
        return [this](float fraction) {
            std::lock_guard<std::mutex> guard(lock);
            progress.push_back(fraction);
        };
    }
    BManager::ContentManager::UnpackedCallback doneCallback()
    {
        return [this](const std::string& path) {
            std::lock_guard<std::mutex> guard(lock);
            done.push_back(path);
        };
    }
};

std::string noisyText(size_t size, uint32_t seed)
{
    std::string text(size, ' ');
    for (char& c : text) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>('a' + (seed >> 24) % 26);
    }
    return text;
}

class ContentManagerUnpackTest : public ::testing::Test {
protected:
    void unpack(const std::vector<ziptest::Entry>& entries)
    {
        archive = folder.path("dl/pack.zip");
        std::filesystem::create_directories(folder.path("dl"));
        ziptest::writeZip(archive, entries);
        EXPECT_TRUE(manager.unzip_expansions(archive.c_str(), record.progressCallback(), record.doneCallback()));
        manager.wait_for_unpacking();
    }

    contenttest::ContentFolder folder;
    std::string archive;
    UnpackRecord record;
    BManager::ContentManager manager;
};

TEST_F(ContentManagerUnpackTest, PackagesAreWrittenNextToTheArchiveAndTheLastIsReported)
{
    const std::string a = noisyText(40000, 1);
    const std::string b = noisyText(70000, 2);
    unpack({{"readme.txt", "read me"}, {"a.quorvelcontent", a}, {"B.QuorvelContent", b}});
    EXPECT_EQ(filesUnder(folder.path("dl")), (std::vector<std::string>{"B.QuorvelContent", "a.quorvelcontent", "pack.zip"}));
    EXPECT_EQ(folder.read("dl/a.quorvelcontent"), contenttest::bytesOf(a));
    EXPECT_EQ(folder.read("dl/B.QuorvelContent"), contenttest::bytesOf(b));
    EXPECT_EQ(record.done, (std::vector<std::string>{folder.path("dl/B.QuorvelContent")}));
    // Each package's fraction rises to 1: a 40000-byte entry in 16 KiB pieces, then b's five.
    ASSERT_GE(record.progress.size(), 2u + 4u);
    size_t packages = 0;
    for (size_t k = 0; k < record.progress.size(); ++k) {
        EXPECT_GT(record.progress[k], 0.0f);
        EXPECT_LE(record.progress[k], 1.0f);
        if (k > 0 && record.progress[k - 1] != 1.0f) {
            EXPECT_GT(record.progress[k], record.progress[k - 1]);
        }
        packages += record.progress[k] == 1.0f ? 1 : 0;
    }
    EXPECT_EQ(packages, 2u);
    // The worker leaves the archive alone.
    EXPECT_TRUE(std::filesystem::exists(archive));
}

TEST_F(ContentManagerUnpackTest, FailedLastPackageReportsNothing)
{
    ziptest::Entry broken{"b.quorvelcontent", noisyText(30000, 4)};
    broken.wrongChecksum = true;
    unpack({{"a.quorvelcontent", "package a"}, broken});
    EXPECT_EQ(folder.read("dl/a.quorvelcontent"), contenttest::bytesOf("package a"));
    EXPECT_FALSE(std::filesystem::exists(folder.path("dl/b.quorvelcontent")));
    EXPECT_TRUE(record.done.empty());
}

TEST_F(ContentManagerUnpackTest, PackageInAMissingSubFolderIsNotWritten)
{
    unpack({{"sub/p.quorvelcontent", "package"}});
    EXPECT_EQ(filesUnder(folder.path("")), (std::vector<std::string>{"dl/pack.zip"}));
    EXPECT_TRUE(record.done.empty());
}

TEST_F(ContentManagerUnpackTest, PackageInAnExistingSubFolderIsWrittenThere)
{
    std::filesystem::create_directories(folder.path("dl/sub"));
    unpack({{"sub/p.quorvelcontent", "package"}});
    EXPECT_EQ(folder.read("dl/sub/p.quorvelcontent"), contenttest::bytesOf("package"));
    EXPECT_EQ(record.done, (std::vector<std::string>{folder.path("dl/sub/p.quorvelcontent")}));
}

TEST_F(ContentManagerUnpackTest, ArchiveWithoutPackagesOrNoArchiveReportsNothing)
{
    unpack({{"readme.txt", "text"}, {"presets/", ""}});
    EXPECT_TRUE(record.done.empty());
    EXPECT_TRUE(record.progress.empty());
    folder.writeText("dl/pack.zip", "not a zip at all");
    EXPECT_TRUE(manager.unzip_expansions(archive.c_str(), record.progressCallback(), record.doneCallback()));
    manager.wait_for_unpacking();
    EXPECT_TRUE(record.done.empty());
    EXPECT_EQ(filesUnder(folder.path("")), (std::vector<std::string>{"dl/pack.zip"}));
}

TEST_F(ContentManagerUnpackTest, EntriesThatLeaveTheArchiveFolderAreSkipped)
{
    std::filesystem::create_directories(folder.path("dl/a"));
    unpack({{"../x.quorvelcontent", "evil"},
            {"/etc/x.quorvelcontent", "evil"},
            {"C:x.quorvelcontent", "evil"},
            {"a\\..\\..\\x.quorvelcontent", "evil"},
            {"a/../../x.quorvelcontent", "evil"},
            {"ok.quorvelcontent", "fine"}});
    EXPECT_EQ(filesUnder(folder.path("")), (std::vector<std::string>{"dl/ok.quorvelcontent", "dl/pack.zip"}));
    EXPECT_EQ(record.done, (std::vector<std::string>{folder.path("dl/ok.quorvelcontent")}));
}

// Later calls join the workers that have ended; none is lost on the way.
TEST_F(ContentManagerUnpackTest, EveryCallHasAWorkerOfItsOwn)
{
    std::vector<std::string> expected;
    for (int k = 0; k < 4; ++k) {
        const std::string name = "p" + std::to_string(k) + ".quorvelcontent";
        const std::string zip = folder.path("dl/" + std::to_string(k) + ".zip");
        std::filesystem::create_directories(folder.path("dl"));
        ziptest::writeZip(zip, {{name, "package " + std::to_string(k)}});
        EXPECT_TRUE(manager.unzip_expansions(zip.c_str(), record.progressCallback(), record.doneCallback()));
        expected.push_back(folder.path("dl/" + name));
    }
    manager.wait_for_unpacking();
    std::sort(record.done.begin(), record.done.end());
    EXPECT_EQ(record.done, expected);
}

TEST(ContentManager, DestructionWaitsForTheWorkerAndNothingCallsBackAfterIt)
{
    contenttest::ContentFolder folder;
    const std::string archive = folder.path("big.zip");
    ziptest::writeZip(archive, {{"big.quorvelcontent", std::string(20u << 20, 'z')}});

    struct Watch {
        std::mutex lock;
        std::condition_variable changed;
        bool started = false;
        bool destroying = false;
        std::atomic<bool> destroyed{false};
        std::atomic<int> late{0};
    };
    auto watch = std::make_unique<Watch>();
    Watch* seen = watch.get();
    auto manager = std::make_unique<BManager::ContentManager>();
    ASSERT_TRUE(manager->unzip_expansions(
        archive.c_str(),
        [seen](float) {
            seen->late += seen->destroyed ? 1 : 0;
            std::unique_lock<std::mutex> guard(seen->lock);
            if (!seen->started) {
                // Hold the inflate until the manager is being destroyed.
                seen->started = true;
                seen->changed.notify_all();
                seen->changed.wait_for(guard, std::chrono::seconds(10), [seen] { return seen->destroying; });
            }
        },
        [seen](const std::string&) { seen->late += seen->destroyed ? 1 : 0; }));
    {
        // The call returned while its worker is held inside the inflate.
        std::unique_lock<std::mutex> guard(seen->lock);
        ASSERT_TRUE(seen->changed.wait_for(guard, std::chrono::seconds(10), [seen] { return seen->started; }));
        seen->destroying = true;
        seen->changed.notify_all();
    }
    manager.reset();
    seen->destroyed = true;
    EXPECT_EQ(seen->late.load(), 0);
    // The callbacks' objects may go at once.
    watch.reset();
}

}  // namespace
