#include "source/content/CRatingDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "source/content/ContentNameHash.h"
#include "source/presets/CConfigStore.h"
#include "support/ScratchConfig.h"

namespace {

constexpr const char* kFatBass = "#ID#763165/presets/Bass/Fat.qrvl";
constexpr uint64_t kFatBassHash = 0xc67a0d07e24d851eull;
// The same hash as the file holds it.
const std::vector<uint8_t> kFatBassBytes = {0x1e, 0x85, 0x4d, 0xe2, 0x07, 0x0d, 0x7a, 0xc6};

// A content location of its own, with its expansions folder.
class CRatingDatabaseTest : public ::testing::Test {
protected:
    CRatingDatabaseTest()
    {
        CConfigStore::registerSetting("ContentLocation", (config_.root().string() + "/content/").c_str(), "", 0, nullptr);
        std::filesystem::create_directories(expansions());
    }

    std::filesystem::path expansions() const { return config_.root() / "content" / "expansions"; }
    std::string ratingFile() const { return (expansions() / "rating.qvdb").string(); }

    // The "rated" block of the file, read as a compressed and scrambled store; nullopt when the
    // key is missing.
    std::optional<std::vector<uint8_t>> storedBlock() const
    {
        Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        EXPECT_TRUE(store.load_from_file(ratingFile().c_str()));
        void* data = nullptr;
        uint32_t size = 0;
        store.get_data("rated", &data, &size);
        if (!data)
            return std::nullopt;
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }

    void writeStore(const std::vector<uint8_t>& block) const
    {
        Core::CDataStore store(Core::CDataStore::kFlagCompress | Core::CDataStore::kFlagScramble);
        store.set_data("rated", block.data(), static_cast<uint32_t>(block.size()));
        ASSERT_TRUE(store.save_to_file(ratingFile().c_str()));
    }

    testsupport::ScratchConfig config_;
};

std::vector<uint8_t> littleEndian(uint64_t value)
{
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 8; ++k)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * k)));
    return bytes;
}

TEST(ContentNameHash, IsDjb2OverTheLowerCasedBytes)
{
    const struct {
        const char* name;
        uint64_t hash;
    } rows[] = {
        {"", 5381},
        {"a", 5381 * 33 + 'a'},
        {"A", 5381 * 33 + 'a'},
        {"[", 5381 * 33 + '['},  // only A to Z fold
        {kFatBass, kFatBassHash},
        {"#ID#763165/PRESETS/BASS/FAT.QRVL", kFatBassHash},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CRatingDatabase::hashName(row.name), row.hash) << row.name;
    EXPECT_EQ(caseFoldedDjb2<uint32_t>("Ab"), static_cast<uint32_t>((5381u * 33 + 'a') * 33 + 'b'));
    // Bytes above 127 count unsigned.
    EXPECT_EQ(CRatingDatabase::hashName("\xE9"), 5381u * 33 + 0xE9);
}

TEST_F(CRatingDatabaseTest, RatingAPresetWritesItsHashLeastSignificantByteFirst)
{
    CRatingDatabase database;
    database.load();
    EXPECT_EQ(database.getRating(kFatBass), 0);
    EXPECT_FALSE(std::filesystem::exists(ratingFile()));

    database.setRating(kFatBass, true);
    EXPECT_EQ(database.getFilePath(), ratingFile());
    EXPECT_EQ(storedBlock(), kFatBassBytes);
    EXPECT_EQ(database.getRating("#id#763165/PRESETS/bass/fat.qrvl"), 1);
    EXPECT_EQ(database.getRating("/content/expansions/Factory.qvxp/presets/Bass/Fat.qrvl"), 0)
        << "another text for the same file has a rating of its own";

    database.setRating(kFatBass, false);
    EXPECT_TRUE(std::filesystem::exists(ratingFile()));
    EXPECT_EQ(storedBlock(), std::nullopt) << "no rated item: no key";
    EXPECT_EQ(database.getRating(kFatBass), 0);
}

TEST_F(CRatingDatabaseTest, ChangesKeepTheRatingOrderAndOneHashPerName)
{
    CRatingDatabase database;
    const char* names[] = {"#ID#1/p/A.qrvl", "#ID#1/p/B.qrvl", "#ID#1/p/C.qrvl"};
    for (const char* name : names)
        database.setRating(name, true);
    database.setRating("#ID#1/P/b.QRVL", true);
    database.setRating(names[1], false);
    const std::vector<uint64_t> expected = {CRatingDatabase::hashName(names[0]), CRatingDatabase::hashName(names[2])};
    EXPECT_EQ(database.getRatedHashes(), expected);
    database.setRating(names[1], false);
    EXPECT_EQ(database.getRatedHashes(), expected);

    std::vector<uint8_t> block = littleEndian(expected[0]);
    const std::vector<uint8_t> second = littleEndian(expected[1]);
    block.insert(block.end(), second.begin(), second.end());
    EXPECT_EQ(storedBlock(), block);

    CRatingDatabase reloaded;
    reloaded.load();
    EXPECT_EQ(reloaded.getRatedHashes(), expected);
}

TEST_F(CRatingDatabaseTest, LoadTakesWholeValuesAndReplacesTheList)
{
    std::vector<uint8_t> block = littleEndian(11);
    const std::vector<uint8_t> second = littleEndian(11);
    block.insert(block.end(), second.begin(), second.end());
    block.insert(block.end(), {1, 2, 3, 4});
    writeStore(block);

    CRatingDatabase database;
    database.setRated("#ID#1/unsaved.qrvl", true);
    EXPECT_TRUE(database.isRated("#ID#1/unsaved.qrvl"));
    database.load();
    EXPECT_EQ(database.getRatedHashes(), (std::vector<uint64_t>{11, 11})) << "20 bytes: two values, duplicates kept";
    EXPECT_FALSE(database.isRated("#ID#1/unsaved.qrvl"));

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } unreadable[] = {{"garbage", {'n', 'o', 't', ' ', 'a', ' ', 's', 't', 'o', 'r', 'e'}}, {"empty", {}}};
    for (const auto& row : unreadable) {
        SCOPED_TRACE(row.name);
        testsupport::writeFileBytes(ratingFile(), row.bytes);
        database.load();
        EXPECT_TRUE(database.getRatedHashes().empty());
    }
    std::filesystem::remove(ratingFile());
    database.setRated("#ID#1/a.qrvl", true);
    database.load();
    EXPECT_TRUE(database.getRatedHashes().empty()) << "no file: nothing rated";
}

TEST_F(CRatingDatabaseTest, EverySetRatingWritesTheFileEvenWithoutAChange)
{
    CRatingDatabase database;
    database.setRated("#ID#1/a.qrvl", true);
    EXPECT_FALSE(std::filesystem::exists(ratingFile())) << "the in-memory change alone writes nothing";
    database.setRating("#ID#1/b.qrvl", false);
    EXPECT_EQ(storedBlock(), littleEndian(CRatingDatabase::hashName("#ID#1/a.qrvl")));
}

}  // namespace
