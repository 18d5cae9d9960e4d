/*
 * Checks the store through which a thread opens one archive and fetches resources by name or
 * index. The archive and the buffers handed out belong to the thread: a fetched buffer goes back
 * through the release call, and closing frees the rest. Opening while an archive is open changes
 * nothing, so close has to come before a switch. Both the packed archive and the older chunk
 * container are covered.
 */
#include "framework/ResourceStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>

#include "ResourceTestSupport.h"
#include "framework/CResourceChunkFile.h"

namespace {

namespace store = Ostra::ResourceStore;

// Fetches a resource as text and releases it. The size starts at -3, so a failed fetch also tells
// whether the store wrote to it: "<null:0>" means it was set, "<null:-3>" that it was left alone.
std::string fetched(const char* name)
{
    int32_t size = -3;
    void* data = store::getResource(name, &size);
    if (!data)
        return "<null:" + std::to_string(size) + ">";
    // Copied before the release, after which the buffer must not be read.
    std::string text(static_cast<const char*>(data), static_cast<size_t>(size));
    store::releaseResource(data);
    return text;
}

// Gives each test two packed archives with no name in common, so a fetch shows which one is open.
// The strings are members and outlive the open archive, because TearDown closes it before they are
// destroyed.
class ResourceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store::closeArchive();  // whatever an earlier test on this thread left open
        first = resourcetest::packFiles(folder, {{"skins/factory.zip", "factory skin"}, {"language/de/tooltip.txt", ""}},
                                        false, "first.res");
        second = resourcetest::packFiles(folder, {{"Sounds/Hum 50hz.wav", "hum"}}, false, "second.res");
    }
    void TearDown() override { store::closeArchive(); }

    coretest::TemporaryFolder folder{"quorvel-store"};
    std::string first, second;
};

TEST_F(ResourceStoreTest, NothingOpenGivesNothing)
{
    // A new thread has opened nothing yet, whatever this one did before.
    std::thread([] {
        int32_t size = 42;
        EXPECT_EQ(store::getResource("skins/factory.zip", &size), nullptr);
        EXPECT_EQ(size, 42) << "the size is left as it was";
        const store::ResourceHolder holder = store::getResourceHolder("skins/factory.zip");
        EXPECT_EQ(holder.data, nullptr);
        EXPECT_EQ(holder.size, 0);
        EXPECT_EQ(store::getResourceCount(), 0);
        EXPECT_FALSE(store::hasResource("skins/factory.zip"));
        // With no archive open, a name or data by index is an empty string; with one open, an
        // index out of range gives null instead.
        EXPECT_STREQ(store::getResourceName(0), "");
        EXPECT_STREQ(static_cast<const char*>(store::getResourceByIndex(0, &size)), "");
        EXPECT_EQ(size, 42);
        int local = 0;
        // The address of a local variable did not come from the store, so releasing it must do
        // nothing.
        store::releaseResource(&local);
        store::releaseHolder(holder);
        store::closeArchive();
    }).join();
}

TEST_F(ResourceStoreTest, NamesAndDataOfTheOpenArchive)
{
    store::openArchive(first.data(), static_cast<int64_t>(first.size()));
    EXPECT_EQ(store::getResourceCount(), 2);
    EXPECT_STREQ(store::getResourceName(0), "skins/factory.zip");
    // The count is 2, so the valid indices are 0 and 1.
    EXPECT_EQ(store::getResourceName(2), nullptr);
    EXPECT_EQ(store::getResourceName(-1), nullptr);
    // Names in a packed archive are compared without regard to case but in full, as the missing
    // extension on the next line shows.
    EXPECT_TRUE(store::hasResource("SKINS/FACTORY.ZIP"));
    EXPECT_FALSE(store::hasResource("skins/factory"));
    EXPECT_FALSE(store::hasResource(nullptr));
    EXPECT_EQ(fetched("SKINS/FACTORY.ZIP"), "factory skin");
    EXPECT_EQ(fetched("missing"), "<null:0>");
    EXPECT_EQ(store::getResource(nullptr, nullptr), nullptr);

    // Preset to -1 so that the expected 0 proves the size was written. An empty resource still has
    // an address, so null stands for a missing one.
    int32_t size = -1;
    void* empty = store::getResource("language/de/tooltip.txt", &size);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(size, 0);
    store::releaseResource(empty);

    const store::ResourceHolder holder = store::getResourceHolder("skins/factory.zip");
    ASSERT_NE(holder.data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(holder.data), static_cast<size_t>(holder.size)), "factory skin");
    store::releaseHolder(holder);
    void* byIndex = store::getResourceByIndex(0, &size);
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(byIndex), static_cast<size_t>(size)), "factory skin");
    store::releaseResource(byIndex);
    EXPECT_EQ(store::getResourceByIndex(5, &size), nullptr);
}

TEST_F(ResourceStoreTest, ASecondOpenKeepsTheFirstArchive)
{
    store::openArchive(first.data(), static_cast<int64_t>(first.size()));
    // Ignored while the first archive is open, so its sound cannot be fetched until the close
    // below.
    store::openArchive(second.data(), static_cast<int64_t>(second.size()));
    EXPECT_EQ(fetched("skins/factory.zip"), "factory skin");
    EXPECT_EQ(fetched("Sounds/Hum 50hz.wav"), "<null:0>");
    store::closeArchive();
    store::openArchive(second.data(), static_cast<int64_t>(second.size()));
    EXPECT_EQ(fetched("Sounds/Hum 50hz.wav"), "hum");
}

TEST_F(ResourceStoreTest, EachThreadReadsItsOwnArchive)
{
    // The first latch holds the reading back until both archives are open, the second holds the
    // closing back until both threads have read. Without them one thread could finish before the
    // other began. The checks in between do not return early, since a thread that left would keep
    // the other waiting forever.
    std::latch bothOpen(2), bothRead(2);
    auto reader = [&](const std::string& archive, const char* own, const char* other, const char* expected) {
        store::openArchive(archive.data(), static_cast<int64_t>(archive.size()));
        bothOpen.arrive_and_wait();
        EXPECT_EQ(fetched(own), expected);
        EXPECT_EQ(fetched(other), "<null:0>");
        bothRead.arrive_and_wait();
        store::closeArchive();
    };
    std::thread a(reader, std::cref(first), "skins/factory.zip", "Sounds/Hum 50hz.wav", "factory skin");
    std::thread b(reader, std::cref(second), "Sounds/Hum 50hz.wav", "skins/factory.zip", "hum");
    a.join();
    b.join();
    EXPECT_EQ(store::getResourceCount(), 0) << "this thread opened nothing";
}

TEST_F(ResourceStoreTest, ClosingFreesWhatIsStillOut)
{
    store::openArchive(first.data(), static_cast<int64_t>(first.size()));
    int32_t size = 0;
    // Deliberately not released, so that closing has a buffer left to free.
    void* kept = store::getResource("skins/factory.zip", &size);
    ASSERT_NE(kept, nullptr);
    store::closeArchive();  // frees kept; the leak checker would report it otherwise
    store::openArchive(second.data(), static_cast<int64_t>(second.size()));
    store::releaseResource(kept);  // not handed out by this archive: ignored, no double free
    EXPECT_EQ(fetched("Sounds/Hum 50hz.wav"), "hum");
}

TEST_F(ResourceStoreTest, OlderChunkContainersOpenToo)
{
    // Two chunks in a row, each a name and its data, which the packer turns into a container.
    const std::string payload = resourcetest::chunk("Name.txt", "chunk data") + resourcetest::chunk("other", "x");
    Ostra::CResourceChunkFile packer;
    const uint8_t* bytes = nullptr;
    const int32_t length =
        packer.packBytes(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int32_t>(payload.size()), &bytes);
    const std::string container(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    // Kept for comparison, to notice if opening changed the caller's bytes in place.
    const std::string untouched = container;

    store::openArchive(container.data(), static_cast<int64_t>(container.size()));
    EXPECT_EQ(container, untouched) << "the store loads from a copy";
    EXPECT_EQ(store::getResourceCount(), 2);
    EXPECT_STREQ(store::getResourceName(1), "other");
    EXPECT_EQ(fetched("Name.txt"), "chunk data");
    EXPECT_EQ(fetched("name.txt"), "<null:0>") << "chunk names respect case";
    // For chunk containers the check for presence ignores case while fetching does not, so a
    // positive answer here does not promise that a fetch under the same spelling succeeds.
    EXPECT_TRUE(store::hasResource("NAME.TXT"));
    int32_t size = 0;
    void* data = store::getResourceByIndex(1, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data), static_cast<size_t>(size)), "x");
    store::closeArchive();

    // Bytes of neither form: the thread has an archive, with nothing in it.
    const std::string junk = "neither form";
    store::openArchive(junk.data(), static_cast<int64_t>(junk.size()));
    EXPECT_EQ(store::getResourceCount(), 0);
    // The size is set to 0 here, unlike with no archive open, where it would stay at -3.
    EXPECT_EQ(fetched("Name.txt"), "<null:0>");
}

}  // namespace
