// The tag database: an update over presets written by the preset writer in a content location of
// the test's own, the preset index file it writes and reads back, artists folded and sorted, the
// edge cases of the stored fields, and the callback reaching the GUI loop.
#include "source/content/browser/CTagDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/LittleEndian.h"
#include "platform/gui/window/FakeWindowSystem.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"
#include "support/ContentLocation.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Merra::CTagDatabase;

// The index tree as the database stores it: compressed and scrambled.
Core::CDataStore* openIndex(const std::string& path)
{
    // The caller owns the store. Both flags are set before the load, matching how the tests set
    // them before they save an index.
    auto* store = new Core::CDataStore();
    store->set_compress(true);
    store->set_scramble(true);
    store->load_from_file(path.c_str());
    return store;
}

// Returns all the stored bytes, a terminating zero included, so an empty text comes back as one
// zero byte and differs from "<missing>". It also changes the store's current folder.
std::string indexString(Core::CDataStore& store, const char* folder, const char* key)
{
    store.set_folder("%s", folder);
    void* data = nullptr;
    uint32_t size = 0;
    store.get_data(key, &data, &size);
    return data ? std::string(static_cast<const char*>(data), size) : std::string("<missing>");
}

// Each test works in its own content location with a fake window system, whose queue moves only
// when pump is called. That lets a test look at the state between the end of an update and its
// callback.
class TagDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto system = std::make_unique<gui::FakeWindowSystem>();
        // Kept because the ownership moves to the installer on the next line, while the tests
        // still need to call pump.
        windowSystem = system.get();
        gui::installWindowSystem(std::move(system));
    }
    void TearDown() override
    {
        // The database goes first, then whatever is still queued is run while the window system is
        // installed, and only then is that removed.
        database.reset();
        windowSystem->pump();
        gui::installWindowSystem(nullptr);
    }

    // A preset as the preset writer stores it, with these tags and artist.
    std::string presetBytes(const char* tags, const char* artist)
    {
        // Writes through the core's own preset holder, so each call replaces the tags and the
        // artist of the call before. The bytes are copied into the string before the holder is
        // used again.
        CQuorvelPreset& presets = *core.getPresetHolder();
        presets.setTagList(tags);
        presets.setArtist(artist);
        void* data = nullptr;
        int32_t size = 0;
        presets.writePresetData(&data, &size);
        return std::string(static_cast<const char*>(data), size_t(size));
    }
    // Runs an update to its end on its own thread, as the editor starts it.
    void update()
    {
        database->fire_update_thread();
        // The wait is bounded, so an update that hangs fails the test after 20 seconds and does
        // not block the run. The callback is not delivered here: a test has to pump for it
        // afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (database->isUpdateThreadRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_FALSE(database->isUpdateThreadRunning());
    }
    // Keeps the order of the snapshot's list, since the tests check the sorting too.
    std::vector<std::string> artistTexts() const
    {
        std::vector<std::string> texts;
        for (const CTagDatabase::artist_entry_t& a : database->snapshot()->artists)
            texts.push_back(a.name + " x" + std::to_string(a.count));
        return texts;
    }

    // Members are built in this order, so the test's content location is in place before the core
    // and the database exist.
    testsupport::ContentLocation location;
    CQuorvel core{nullptr};
    gui::FakeWindowSystem* windowSystem = nullptr;
    // Built before SetUp runs, so before the fake window system is installed. The pointer lets
    // TearDown destroy it ahead of the other members.
    std::unique_ptr<CTagDatabase> database = std::make_unique<CTagDatabase>();
};

TEST_F(TagDatabaseTest, AnUpdateReadsEveryPresetAndWritesTheIndexFile)
{
    // The UID of 7 becomes the "#ID#7" in front of each path. Two spellings of one artist, one
    // empty artist and one file that is no preset cover the special cases.
    location.folderExpansion("Pads.qvxp", "Name=Pads\r\nUID=7\r\nPresets=/presets\r\n",
                             {{"presets/Lead/Saw.qrvl", presetBytes("Trance|Lead", "mr. x")},
                              {"presets/Lead/Square.qrvl", presetBytes("House", "MR. X")},
                              {"presets/Pad/Warm.qrvl", presetBytes("", "artist 9")},
                              {"presets/Pad/Wide.qrvl", presetBytes("Pad", "ARTIST 10")},
                              {"presets/Pad/Noise.qrvl", "not a preset"}});
    location.scan();
    EXPECT_TRUE(database->needsUpdate());
    int calls = 0;
    database->setCallback([&] { ++calls; });
    update();
    EXPECT_FALSE(database->needsUpdate());
    EXPECT_EQ(calls, 0);  // on the GUI loop
    windowSystem->pump();
    EXPECT_EQ(calls, 1);

    const auto snapshot = database->snapshot();
    // Fatal, because the loops below index the entries by row number.
    ASSERT_EQ(snapshot->entries.size(), 5u);
    EXPECT_EQ(snapshot->presetPaths.size(), 5u);
    std::vector<std::string> rows;
    for (const CTagDatabase::preset_entry_t& e : snapshot->entries)
        rows.push_back(std::string(e.path) + " [" + e.tags + "] " + e.artist);
    // The entries are ordered by path, so Noise comes before Warm although it was given last. The
    // file that is no preset still gets an entry, with empty tags and artist.
    EXPECT_EQ(rows, (std::vector<std::string>{"#ID#7/presets/Lead/Saw.qrvl [Trance|Lead] MR. X",
                                              "#ID#7/presets/Lead/Square.qrvl [House] MR. X",
                                              "#ID#7/presets/Pad/Noise.qrvl [] ",
                                              "#ID#7/presets/Pad/Warm.qrvl [] ARTIST 9",
                                              "#ID#7/presets/Pad/Wide.qrvl [Pad] ARTIST 10"}));
    // Numbers in names are compared by value: 9 comes before 10, where a plain character
    // comparison would put "10" first. The entry without an artist is not counted, so the counts
    // add up to 4 for 5 entries.
    EXPECT_EQ(artistTexts(), (std::vector<std::string>{"ARTIST 9 x1", "ARTIST 10 x1", "MR. X x2"}));

    const std::string path = CTagDatabase::indexFilePath();
    EXPECT_EQ(path, (location.expansions() / "preset_index.qvdb").string());
    std::unique_ptr<Core::CDataStore> index(openIndex(path));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string folder = "idx_" + std::to_string(i);
        const CTagDatabase::preset_entry_t& e = snapshot->entries[i];
        // The texts are stored with their terminating zero, which has to be part of the expected
        // string.
        EXPECT_EQ(indexString(*index, folder.c_str(), "fid"), std::string(e.path) + '\0');
        EXPECT_EQ(indexString(*index, folder.c_str(), "tag"), std::string(e.tags) + '\0');
        EXPECT_EQ(indexString(*index, folder.c_str(), "auth"), std::string(e.artist) + '\0');
    }
    // The folders are numbered from 0, so five entries end at idx_4.
    EXPECT_EQ(indexString(*index, "idx_5", "fid"), "<missing>");
    const std::string count = indexString(*index, "info", "num_files");
    // The size is checked first, as the next line reads four bytes.
    ASSERT_EQ(count.size(), 4u);
    EXPECT_EQ(Core::read_le32(reinterpret_cast<const uint8_t*>(count.data())), 5u);

    // Read back by another database, twice: each artist counted once per entry.
    CTagDatabase reader;
    reader.read_preset_index();
    reader.read_preset_index();
    // Reading the index fills the snapshot but, unlike the update above, leaves the database
    // asking for an update.
    EXPECT_TRUE(reader.needsUpdate());
    ASSERT_EQ(reader.snapshot()->entries.size(), 5u);
    // Compares whole entries byte for byte, including what lies behind each terminating zero, so
    // the reader has to fill the rest of its buffers just as the update does.
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(std::memcmp(&reader.snapshot()->entries[i], &snapshot->entries[i], sizeof(CTagDatabase::preset_entry_t)), 0);
    EXPECT_EQ(reader.snapshot()->presetPaths, snapshot->presetPaths);
    // Reading the index does not sort the artists: MR. X comes first because the first entry, Saw,
    // names it.
    std::vector<std::string> readArtists;
    for (const auto& a : reader.snapshot()->artists)
        readArtists.push_back(a.name + " x" + std::to_string(a.count));
    EXPECT_EQ(readArtists, (std::vector<std::string>{"MR. X x2", "ARTIST 9 x1", "ARTIST 10 x1"}));  // first seen
}

TEST_F(TagDatabaseTest, WithoutPresetsTheIndexFileStaysAsItWasAndTheCallbackStillComes)
{
    const fs::path path = location.expansions() / "preset_index.qvdb";
    // These bytes are no index, so a rewrite of the file would show in the comparison at the end.
    const std::vector<uint8_t> before{'k', 'e', 'e', 'p', 0, 1, 2};
    testsupport::writeFileBytes(path, before);
    location.scan();
    int calls = 0;
    database->setCallback([&] { ++calls; });
    update();
    windowSystem->pump();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(database->snapshot()->entries.empty());
    EXPECT_EQ(testsupport::readFileBytes(path), before);
}

TEST_F(TagDatabaseTest, IndexFilesWithAWrongCountOrLongTextsLoadSafely)
{
    // The count is used only when it is four bytes long, low byte first. All bytes 0xff read as -1
    // and give no entries, while 0x7fffffff is cut down to the one folder that is stored.
    struct Case {
        const char* label;
        std::vector<uint8_t> count;
        size_t entries;
    } const cases[] = {
        {"three bytes", {1, 0, 0}, 0},
        {"four bytes", {1, 0, 0, 0}, 1},
        {"negative", {0xff, 0xff, 0xff, 0xff}, 0},
        {"far more than stored", {0xff, 0xff, 0xff, 0x7f}, 1},
    };
    const std::string path = CTagDatabase::indexFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Core::CDataStore store;
        store.set_compress(true);
        store.set_scramble(true);
        store.set_folder("%s", "idx_0");
        const std::string longPath(3000, 'p');
        store.set_data("fid", longPath.c_str(), uint32_t(longPath.size()));  // no terminating zero
        // Six bytes leave out the terminating zero, so the reader has to add it. No "tag" is
        // stored at all, which must read as an empty text.
        store.set_data("auth", "AUTHOR", 6);
        store.set_folder("%s", "info");
        store.set_data("num_files", c.count.data(), uint32_t(c.count.size()));
        ASSERT_TRUE(store.save_to_file(path.c_str()));
        CTagDatabase reader;
        reader.read_preset_index();
        const auto snapshot = reader.snapshot();
        ASSERT_EQ(snapshot->entries.size(), c.entries);
        if (c.entries == 1) {
            // Of the 3000 bytes 1023 are kept, and the terminating zero follows them.
            EXPECT_EQ(std::strlen(snapshot->entries[0].path), 1023u);
            EXPECT_STREQ(snapshot->entries[0].tags, "");
            EXPECT_STREQ(snapshot->entries[0].artist, "AUTHOR");
        }
    }
}

TEST_F(TagDatabaseTest, IndexFilesWithGapsGiveEveryEntryBelowTheCountAndTheLastFolderBoundsIt)
{
    // The number of entries is the smaller of the count and the highest folder number plus one.
    // Folders 0 and 5 with a count of 0x7fffffff give 6 entries, of which 1 to 4 are empty;
    // folders 0 to 2 with a count of 2 give 2.
    struct Case {
        const char* label;
        std::vector<int32_t> folders;  // the idx_N folders written, each with "fid" = "pN"
        uint32_t count;
        std::vector<std::string> paths;  // "" for an entry of empty texts
    } const cases[] = {
        {"no gap", {0, 1, 2}, 3, {"p0", "p1", "p2"}},
        {"a gap", {0, 2}, 3, {"p0", "", "p2"}},
        {"the first missing", {1}, 2, {"", "p1"}},
        {"count below the folders", {0, 1, 2}, 2, {"p0", "p1"}},
        {"huge count after a gap", {0, 5}, 0x7fffffff, {"p0", "", "", "", "", "p5"}},
        {"no index folder", {}, 1000, {}},
    };
    const std::string path = CTagDatabase::indexFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Core::CDataStore store;
        store.set_compress(true);
        store.set_scramble(true);
        for (const int32_t folder : c.folders) {
            store.set_folder("idx_%i", folder);
            const std::string fid = "p" + std::to_string(folder);
            // One byte more than the length, so that the terminating zero is stored too.
            store.set_data("fid", fid.c_str(), uint32_t(fid.size() + 1));
            store.set_data("auth", "A", 2);
        }
        // Folders that only look like index folders do not extend the list.
        store.set_folder("%s", "idx_07");
        store.set_data("fid", "x", 2);
        // Neither a leading zero nor a trailing letter is accepted. If these folders counted, the
        // case with the huge count would give 8 or 10 entries and not 6.
        store.set_folder("%s", "idx_9x");
        store.set_data("fid", "x", 2);
        store.set_folder("%s", "info");
        uint8_t count[4];
        Core::write_le32(count, c.count);
        store.set_data("num_files", count, sizeof count);
        ASSERT_TRUE(store.save_to_file(path.c_str()));
        CTagDatabase reader;
        reader.read_preset_index();
        const auto snapshot = reader.snapshot();
        std::vector<std::string> paths;
        for (const CTagDatabase::preset_entry_t& entry : snapshot->entries)
            paths.emplace_back(entry.path);
        EXPECT_EQ(paths, c.paths);
        // A gap has an empty path in this list as well, so both lists keep the same length and
        // positions.
        EXPECT_EQ(snapshot->presetPaths, c.paths);
        for (const CTagDatabase::preset_entry_t& entry : snapshot->entries)
            EXPECT_STREQ(entry.artist, entry.path[0] ? "A" : "");
    }
}

TEST_F(TagDatabaseTest, PresetFieldsAreReadOnlyInTheirStoredForm)
{
    // Builds the preset's bytes by hand, because the preset writer would not let the test choose
    // the size of the stored tag list.
    auto preset = [](uint32_t tagBytes, const std::string& artist) {
        Core::CDataStore store;
        store.set_compress(true);
        store.set_scramble(true);
        store.set_folder("%s", "");
        std::string tags(tagBytes, '\0');
        // Copies the 11 characters of the text, or fewer if the buffer is smaller; the zeros
        // around them come from the string's own fill.
        std::memcpy(tags.data(), "Trance|Lead", std::min<size_t>(11, tagBytes));
        if (tagBytes == 2048)
            std::memset(tags.data(), 'T', tags.size());  // no terminating zero
        store.set_data("tag_list", tags.data(), tagBytes);
        store.set_data("artist", artist.c_str(), uint32_t(artist.size() + 1));
        void* data = nullptr;
        uint32_t size = 0;
        store.save_to_memory(&data, &size);
        return std::string(static_cast<const char*>(data), size);
    };
    // The names a, b and c fix the order of the entries, which the checks below rely on.
    location.folderExpansion("Odd.qvxp", "Name=Odd\r\nUID=9\r\nPresets=/presets\r\n",
                             {{"presets/Odd/a.qrvl", preset(1024, "ab")},
                              {"presets/Odd/b.qrvl", preset(2048, std::string(200, 'z'))},
                              {"presets/Odd/c.qrvl", preset(2048, "Someone feat. DJ Alias")}});
    location.scan();
    // The aliases are static and so shared by all databases. The key is in capitals because
    // artists are folded to capitals, and finding it within "SOMEONE FEAT. DJ ALIAS" replaces the
    // whole name.
    CTagDatabase::artistAliases() = {{"DJ ALIAS", "THE ALIAS"}};
    update();
    // Cleared before the first ASSERT, since a failure there leaves the test at once and the alias
    // would stay for later tests.
    CTagDatabase::artistAliases().clear();
    const auto snapshot = database->snapshot();
    ASSERT_EQ(snapshot->presetPaths.size(), 3u);
    ASSERT_EQ(snapshot->entries.size(), 3u);
    EXPECT_STREQ(snapshot->entries[0].tags, "");  // 1024 bytes: not a tag list
    EXPECT_STREQ(snapshot->entries[0].artist, "AB");
    // All 2048 bytes are 'T' with no zero among them, so the last place is given to the terminator
    // and 2047 remain.
    EXPECT_EQ(std::strlen(snapshot->entries[1].tags), 2047u);
    EXPECT_EQ(std::string(snapshot->entries[1].artist), std::string(127, 'Z'));
    EXPECT_STREQ(snapshot->entries[2].artist, "THE ALIAS");
}

TEST(TagDatabase, AddArtistCountsExactNamesAndIgnoresEmptyOnes)
{
    // add_artist compares names as they are, so "Mr. X" gets an entry of its own; folding is done
    // before it in an update. Five names give three entries in the order first seen, the second
    // "MR. X" raising the count to 2.
    std::vector<CTagDatabase::artist_entry_t> list;
    for (const char* name : {"MR. X", "", "MR. X", "Mr. X", "B"})
        CTagDatabase::add_artist(list, name);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "MR. X");
    EXPECT_EQ(list[0].count, 2);
    EXPECT_EQ(list[1].name, "Mr. X");
    EXPECT_EQ(list[2].count, 1);
}

}  // namespace
