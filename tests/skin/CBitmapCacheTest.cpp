// The bitmap cache: keys hashed case-blind with the skin's name, the container before the
// resource pack, misses searched again, clears that keep old bitmaps drawable, content
// references and disk paths, and paths far longer than any fixed field.
#include "source/skin/CBitmapCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkinModelTestSupport.h"
#include "lib/Merra_CBitmap.h"
#include "support/DisplayCanvas.h"
#include "support/TestSupport.h"

namespace bitmapcachetest {

namespace {

using Merra::CBitmapCache;
using Merra::CColor;

const CColor kFirstColour(250, 0, 0, 255);
const CColor kSecondColour(0, 0, 250, 255);
// "fx/common/ArrowDownBig.png" of the built-in pack: 16 x 16 of a0a0a8.
constexpr char kPackOnlyPath[] = "fx/common/ArrowDownBig.png";
const CColor kPackPictureColour(0xa0, 0xa0, 0xa8, 255);

bool shows(Merra::CBitmap* bitmap, const CColor& colour)
{
    return bitmap && bitmap->getWidth() > 0 && testsupport::colourNear(testsupport::storedPixel(*bitmap, 1, 1), colour, 2);
}

}  // namespace

TEST(CBitmapCache, KeysHashWithDjb2OverTheCaseFoldedText)
{
    struct Row {
        std::string key;
        uint64_t hash;
    };
    const Row rows[] = {
        {"abc", 193485963u},
        {"ABC", 193485963u},
        {"", 5381u},
        {"[", 5381u * 33 + '['},         // just past Z: not folded
        {"@", 5381u * 33 + '@'},         // just before A
        {"\xC4", 5381u * 33 + 0xC4},     // bytes above 127 stay as they are
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(CBitmapCache::hashKey(row.key), row.hash);
    }
    // Long keys wrap in 64 bits and still fold.
    EXPECT_EQ(CBitmapCache::hashKey(std::string(64, 'z')), CBitmapCache::hashKey(std::string(64, 'Z')));
    EXPECT_NE(CBitmapCache::hashKey("ab"), CBitmapCache::hashKey("ba"));
}

TEST(CBitmapCache, ASkinPictureIsDecodedOncePerSkinWhateverTheCase)
{
    skinmodeltest::InstalledModel skins("");
    skintest::MemorySkinContainer* first = skins.load({{"editor/skin.txt", ""}, {"EDITOR/x.PNG", skinmodeltest::flatPng(kFirstColour)}});
    Merra::CBitmap* bitmap = Merra::getCachedBitmap("EDITOR/x.PNG");
    ASSERT_TRUE(shows(bitmap, kFirstColour));
    EXPECT_EQ(Merra::getCachedBitmap("editor/X.png"), bitmap);
    EXPECT_EQ(Merra::getCachedBitmap("EDITOR/x.PNG"), bitmap);
    ASSERT_EQ(CBitmapCache::getEntries().size(), 1u);
    EXPECT_EQ(CBitmapCache::getEntries()[0].skin_name, "memory");
    EXPECT_EQ(CBitmapCache::getEntries()[0].hash, CBitmapCache::hashKey("EDITOR/x.PNGmemory"));
    EXPECT_EQ(std::count(first->requests.begin(), first->requests.end(), "EDITOR/x.PNG"), 1) << "read once";

    // A picture the container lacks comes from the pack, under the container's name.
    Merra::CBitmap* packed = Merra::getCachedBitmap(kPackOnlyPath);
    ASSERT_TRUE(shows(packed, kPackPictureColour));
    ASSERT_EQ(CBitmapCache::getEntries().size(), 2u);
    EXPECT_EQ(CBitmapCache::getEntries()[1].path, kPackOnlyPath);
    EXPECT_EQ(CBitmapCache::getEntries()[1].skin_name, "memory");
    EXPECT_EQ(CBitmapCache::getEntries()[1].hash, CBitmapCache::hashKey(std::string(kPackOnlyPath) + "memory"));
    EXPECT_EQ(Merra::getCachedBitmapPair(kPackOnlyPath, "memory"), packed) << "the pair form shares the entry";
}

TEST(CBitmapCache, AMissingPictureIsNotCachedAndSearchedAgain)
{
    skinmodeltest::InstalledModel skins("");
    skintest::MemorySkinContainer* skin = skins.load({{"editor/skin.txt", ""}});
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(Merra::getCachedBitmap("editor/none.png"), nullptr);
        EXPECT_TRUE(CBitmapCache::getEntries().empty());
        EXPECT_EQ(std::count(skin->requests.begin(), skin->requests.end(), "editor/none.png"), attempt);
    }
    EXPECT_EQ(Merra::getCachedBitmap(nullptr), nullptr);
    EXPECT_EQ(skin->buffersOut, 0);
}

TEST(CBitmapCache, AfterAClearTheNewSkinDecodesAfreshWhileOldBitmapsStillDraw)
{
    skinmodeltest::InstalledModel skins("");
    skins.load({{"editor/skin.txt", ""}, {"editor/p.png", skinmodeltest::flatPng(kFirstColour, 8, 8)}});
    Merra::CBitmap* old = Merra::getCachedBitmap("editor/p.png");
    ASSERT_TRUE(shows(old, kFirstColour));

    Merra::clearBitmapCache();
    skins.load({{"editor/skin.txt", ""}, {"editor/p.png", skinmodeltest::flatPng(kSecondColour, 8, 8)}});
    Merra::CBitmap* fresh = Merra::getCachedBitmap("editor/p.png");
    ASSERT_NE(fresh, old);
    EXPECT_TRUE(shows(fresh, kSecondColour)) << "one path, the new skin's picture";
    EXPECT_EQ(CBitmapCache::getEntries().size(), 1u);
    EXPECT_FALSE(CBitmapCache::getRetiredEntries().empty());

    // Drawn through the software context: the old one is still alive, and each shows its PNG.
    auto canvas = displaytest::makeCanvas(displaytest::Backend::kSoftware, 16, 8);
    canvas->context()->setClipRect(Merra::CRect(0, 0, 16, 8));
    old->draw(canvas->context(), Merra::CRect(0, 0, 8, 8));
    fresh->draw(canvas->context(), Merra::CRect(8, 0, 16, 8));
    EXPECT_TRUE(testsupport::colourNear(canvas->at(3, 3), kFirstColour, 2)) << testsupport::colourText(canvas->at(3, 3));
    EXPECT_TRUE(testsupport::colourNear(canvas->at(12, 5), kSecondColour, 2)) << testsupport::colourText(canvas->at(12, 5));
}

TEST(CBitmapCache, DestroyingTheCacheLeavesAPictureAViewStillHoldsAlive)
{
    skinmodeltest::InstalledModel skins("");
    skins.load({{"editor/skin.txt", ""}, {"editor/held.png", skinmodeltest::flatPng(kFirstColour, 8, 8)}});
    Merra::CBitmap* held = Merra::getCachedBitmap("editor/held.png");
    ASSERT_TRUE(shows(held, kFirstColour));
    held->remember();  // as a view's background does

    Merra::destroyBitmapCache();
    EXPECT_TRUE(CBitmapCache::getEntries().empty());
    // Still readable (the address sanitizer would stop a read of freed memory), then released.
    EXPECT_TRUE(shows(held, kFirstColour));
    held->forget();
}

TEST(CBitmapCache, PairLookupsReadDiskFilesAndContentReferences)
{
    skinmodeltest::InstalledModel skins("");
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-bitmap-cache");
    const std::string onDisk = (folder / "p.png").string();
    testsupport::writeFileBytes(folder / "p.png", [] {
        const std::string png = skinmodeltest::flatPng(kSecondColour);
        return std::vector<uint8_t>(png.begin(), png.end());
    }());

    Merra::CBitmap* disk = Merra::getCachedBitmapPair(onDisk.c_str(), nullptr);
    EXPECT_TRUE(shows(disk, kSecondColour));
    EXPECT_EQ(Merra::getCachedBitmap(onDisk.c_str()), disk) << "no container: the same key text";

    const std::string missing = (folder / "missing.png").string();
    Merra::CBitmap* empty = Merra::getCachedBitmapPair(missing.c_str(), "skin");
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isLoaded());
    EXPECT_EQ(Merra::getCachedBitmapPair(missing.c_str(), "skin"), empty) << "cached like any other";
    EXPECT_NE(Merra::getCachedBitmapPair(missing.c_str(), "other"), empty);

    const size_t before = CBitmapCache::getEntries().size();
    EXPECT_EQ(Merra::getCachedBitmapPair("#ID#987654/editor/none.png", nullptr), nullptr);
    EXPECT_EQ(CBitmapCache::getEntries().size(), before);
    std::filesystem::remove_all(folder);
}

TEST(CBitmapCache, LongPathsAndNamesAreKeptAndHashedWhole)
{
    skinmodeltest::InstalledModel skins("");
    const std::string stem = "editor/" + std::string(3000, 'a');
    // Both differ only past the 2048th character.
    skins.load({{"editor/skin.txt", ""},
                {stem + "1.png", skinmodeltest::flatPng(kFirstColour)},
                {stem + "2.png", skinmodeltest::flatPng(kSecondColour)}});
    Merra::CBitmap* one = Merra::getCachedBitmap((stem + "1.png").c_str());
    Merra::CBitmap* two = Merra::getCachedBitmap((stem + "2.png").c_str());
    EXPECT_TRUE(shows(one, kFirstColour));
    EXPECT_TRUE(shows(two, kSecondColour));
    ASSERT_EQ(CBitmapCache::getEntries().size(), 2u);
    EXPECT_EQ(CBitmapCache::getEntries()[0].path, stem + "1.png");

    const std::string longName(300, 'n');
    Merra::CBitmap* named = Merra::getCachedBitmapPair("/no/such/file.png", longName.c_str());
    ASSERT_EQ(CBitmapCache::getEntries().size(), 3u);
    EXPECT_EQ(CBitmapCache::getEntries()[2].skin_name, longName);
    EXPECT_NE(Merra::getCachedBitmapPair("/no/such/file.png", std::string(299, 'n').c_str()), named);
}

TEST(CBitmapCache, FreeFileBufferClearsTheHolder)
{
    void* buffer = std::malloc(16);
    Merra::freeFileBuffer(&buffer);
    EXPECT_EQ(buffer, nullptr);
    Merra::freeFileBuffer(&buffer);
    Merra::freeFileBuffer(nullptr);
}

}  // namespace bitmapcachetest
