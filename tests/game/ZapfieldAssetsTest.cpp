// The game's loads from its data store and from the asset folder: pictures, fonts and sounds
// present, missing or unreadable, the sound's rate step and loop, and frees of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/Merra_CBitmap.h"
#include "lib/Merra_CFontDesc.h"
#include "source/game/host/CZapfieldBitmap.h"
#include "source/game/host/GameSound.h"
#include "source/game/host/ZapfieldAssets.h"
#include "source/presets/CConfigStore.h"
#include "support/CanvasScene.h"
#include "support/ContentLocation.h"
#include "support/PngEncoder.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"

namespace zapfieldassetstest {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first, as WAV files need: 44100 in four bytes becomes 44 AC 00 00 in hex.
// The count may be at most 4, since shifting a 32-bit value by 32 or more is undefined.
void put(Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// Copies four characters without a terminator, so the tag must be at least that long.
void putTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A 16-bit mono WAV file of the frames (sample i = i), with a "smpl" loop when loopEnd >= 0.
Bytes monoWav(uint32_t rate, int frames, int loopStart = -1, int loopEnd = -1)
{
    Bytes data;
    // Sample i holds i * 100, so frame 3 reads back as 300. From frame 328 on the value no longer
    // fits 16 bits; the callers stay at 100 frames or fewer.
    for (int i = 0; i < frames; ++i)
        put(data, uint32_t(uint16_t(int16_t(i * 100))), 2);
    Bytes smpl;
    // With a negative loop end the chunk is left out, and loopStart has no effect.
    if (loopEnd >= 0) {
        // The chunk is 15 words or 60 bytes: nine of header, the eighth being the loop count, then
        // six for the loop, of which the third and fourth are its start and end.
        for (int i = 0; i < 7; ++i)
            put(smpl, 0, 4);
        put(smpl, 1, 4);  // one loop
        put(smpl, 0, 4);
        put(smpl, 0, 4);  // its id and type
        put(smpl, 0, 4);
        put(smpl, uint32_t(loopStart), 4);
        put(smpl, uint32_t(loopEnd), 4);
        put(smpl, 0, 4);
        put(smpl, 0, 4);
    }
    Bytes out;
    putTag(out, "RIFF");
    // The RIFF size counts everything after this field. For 50 frames that is 4 + 8 + 16 + 8 + 100
    // = 136, and a loop adds 8 + 60. Samples take two bytes each, so the data length is even and
    // needs no padding byte.
    put(out, uint32_t(4 + 8 + 16 + 8 + data.size() + (smpl.empty() ? 0 : 8 + smpl.size())), 4);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put(out, 16, 4);
    // The format fields in their fixed order: PCM, one channel, frames per second, bytes per
    // second, bytes per frame, bits per sample. With 16-bit mono a frame is 2 bytes, hence rate *
    // 2.
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, rate, 4);
    put(out, rate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    putTag(out, "data");
    put(out, uint32_t(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (!smpl.empty()) {
        putTag(out, "smpl");
        put(out, uint32_t(smpl.size()), 4);
        out.insert(out.end(), smpl.begin(), smpl.end());
    }
    return out;
}

// A 3 x 2 opaque picture whose pixel (x, y) is (10 x + 1, 20 y + 2, 3, 255).
std::string smallPng()
{
    testsupport::PngLayout layout;
    layout.width = 3;
    layout.height = 2;
    // Samples go row by row, four per pixel in the order red, green, blue, alpha. The colours
    // differ along both axes, so swapped or mirrored coordinates would show up in a pixel check.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (uint16_t sample : {uint16_t(10 * x + 1), uint16_t(20 * y + 2), uint16_t(3), uint16_t(255)})
                layout.samples.push_back(sample);
    return testsupport::encodePng(layout);
}

class ZapfieldAssetsTest : public testing::Test {
protected:
    // The store as the game's data file holds it: compressed and scrambled.
    void fillStore()
    {
        Core::CDataStore written;
        // Both switches are set before saving, because they decide the form in which the store is
        // written.
        written.set_compress(true);
        written.set_scramble(true);
        const std::string png = smallPng();
        // A failed ASSERT here leaves fillStore alone; the calling test goes on and then reports
        // its own failures.
        ASSERT_FALSE(png.empty());
        // Keys begin with a slash, while the tests ask for "images/small.png" without one, so the
        // lookup has to add it.
        written.set_data("/images/small.png", png.data(), uint32_t(png.size()));
        written.set_data("/images/broken.png", "not a picture", 13);
        const std::string font = testsupport::builtinFont("arial.ttf");
        ASSERT_FALSE(font.empty());
        written.set_data("/fonts/game.ttf", font.data(), uint32_t(font.size()));
        const Bytes slow = monoWav(22050, 50);
        written.set_data("/audio/slow.wav", slow.data(), uint32_t(slow.size()));
        // The loop end of 5000 lies far beyond the 100 frames, to test that it is cut back to the
        // last one.
        const Bytes looped = monoWav(44100, 100, 10, 5000);
        written.set_data("/audio/looped.wav", looped.data(), uint32_t(looped.size()));
        // The text starts with the bytes "RIFF", so a loader that looks at the first tag alone
        // would take it for a sound.
        written.set_data("/audio/text.wav", "RIFF? no, a text", 16);
        void* form = nullptr;
        uint32_t size = 0;
        written.save_to_memory(&form, &size);
        // Guards the comparison of four bytes that follows.
        ASSERT_GT(size, 4u);
        ASSERT_EQ(std::memcmp(form, "corZ", 4), 0);
        assets.loadData(form, size);
        ASSERT_FALSE(assets.isEmpty());
    }

    // Declared before the assets, so it is set up first and outlives them.
    testsupport::ScratchConfig config;
    ZapfieldAssets assets;
};

TEST_F(ZapfieldAssetsTest, PicturesFromTheStoreAreNeverNullAndReadTheirPixels)
{
    fillStore();
    struct Case {
        const char* path;
        int width;
        int height;
    };
    // A missing picture and an undecodable one both come back as a bitmap of size 0 x 0, so a
    // caller can ask for its size without a null check.
    const Case cases[] = {{"images/small.png", 3, 2}, {"images/missing.png", 0, 0}, {"images/broken.png", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Zapfield::CBitmap* bitmap = assets.loadBitmap(c.path);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->getWidth(), c.width);
        EXPECT_EQ(bitmap->getHeight(), c.height);
        if (c.width) {
            // As the bitmap stores it: premultiplied by alpha / 256 when decoded.
            const auto stored = [](int v) { return uint8_t((v * 255) >> 8); };
            // Worked through for pixel (2, 1): 21 * 255 >> 8 is 20, 22 becomes 21 and 3 becomes 2,
            // while alpha stays 255.
            EXPECT_EQ(bitmap->getPixel(2, 1), (Zapfield::CColor{stored(21), stored(22), stored(3), 255}));
            EXPECT_TRUE(static_cast<Merra::CZapfieldBitmap*>(bitmap)->bitmap->pixelsChanged);
        }
        // (5, 5) lies outside all three bitmaps, the 3 x 2 one included, and reads as transparent
        // black instead of failing.
        EXPECT_EQ(bitmap->getPixel(5, 5), (Zapfield::CColor{0, 0, 0, 0})) << "outside";
        ZapfieldAssets::freeBitmap(bitmap);
    }
    ZapfieldAssets::freeBitmap(nullptr);
}

TEST_F(ZapfieldAssetsTest, FontsAreNamedByTheirPathAndAMissingOneIsNull)
{
    fillStore();
    std::string path = "fonts/game.ttf";
    Zapfield::FontHandle font = assets.loadFont(path.c_str());
    ASSERT_NE(font, nullptr);
    // Changes the caller's string after the load. A font that had kept the pointer instead of a
    // copy would show the new text, or read freed memory, at the name check below.
    path = "overwritten by the game";
    // The handle is opaque to the game but is really a pointer to the font description, which is
    // why it can be cast back.
    auto* description = reinterpret_cast<Merra::CFontDesc*>(font);
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    description->getFontData(data, bytes);
    EXPECT_EQ(bytes, testsupport::builtinFont("arial.ttf").size());
    EXPECT_EQ(description->size, Merra::CFontDesc::kDefaultSize);
    EXPECT_STREQ(description->getName(), "fonts/game.ttf") << "the name outlives the game's text";
    ZapfieldAssets::freeFont(font);
    // Unlike a picture, a font that is not found is null, so callers have to check for it.
    EXPECT_EQ(assets.loadFont("fonts/missing.ttf"), nullptr);
    ZapfieldAssets::freeFont(nullptr);
}

TEST_F(ZapfieldAssetsTest, SoundsTakeTheirRateStepAndLoopAndRejectWhatIsNoWav)
{
    fillStore();
    GameSound* slow = assets.loadSound("audio/slow.wav");
    ASSERT_NE(slow, nullptr);
    EXPECT_EQ(slow->frames, 50);
    // The step is the file's rate over 44100: 22050 gives 0.5 and 44100 gives 1.0.
    EXPECT_DOUBLE_EQ(slow->step, 0.5);
    EXPECT_EQ(slow->loopStart, 0);
    EXPECT_EQ(slow->loopEnd, 49) << "no loop: the last frame";
    // 16-bit samples are scaled by 1 / 32768, so frame 3 with its value 300 becomes about 0.00916.
    EXPECT_NEAR(slow->left[3], 300.0f / 32768.0f, 1e-6f);
    EXPECT_NEAR(slow->right[3], 300.0f / 32768.0f, 1e-6f) << "the mono channel on both sides";
    ZapfieldAssets::freeSound(slow);

    GameSound* looped = assets.loadSound("audio/looped.wav");
    ASSERT_NE(looped, nullptr);
    EXPECT_DOUBLE_EQ(looped->step, 1.0);
    EXPECT_EQ(looped->loopStart, 10);
    EXPECT_EQ(looped->loopEnd, 99) << "a loop end past the sound ends at its last frame";
    ZapfieldAssets::freeSound(looped);

    EXPECT_EQ(assets.loadSound("audio/text.wav"), nullptr);
    EXPECT_EQ(assets.loadSound("audio/missing.wav"), nullptr);
    ZapfieldAssets::freeSound(nullptr);
}

TEST_F(ZapfieldAssetsTest, WithoutDataPicturesAndFontsComeFromTheAssetFolderAndSoundsAreMissing)
{
    const std::filesystem::path folder = testsupport::makeTemporaryFolder("qv-zapfield-assets");
    std::filesystem::create_directories(folder / "images");
    std::filesystem::create_directories(folder / "fonts");
    std::filesystem::create_directories(folder / "audio");
    std::ofstream(folder / "images" / "small.png", std::ios::binary) << smallPng();
    std::ofstream(folder / "fonts" / "game.ttf", std::ios::binary) << testsupport::builtinFont("arial.ttf");
    // A valid WAV file, so the null at the end of the test comes from where the sound lies and not
    // from its format.
    const Bytes wav = monoWav(44100, 20);
    std::ofstream(folder / "audio" / "s.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));

    // No folder set: nothing is read from disk.
    Zapfield::CBitmap* none = assets.loadBitmap("images/small.png");
    EXPECT_EQ(none->getWidth(), 0);
    ZapfieldAssets::freeBitmap(none);
    EXPECT_EQ(assets.loadFont("fonts/game.ttf"), nullptr);

    // Set while the same assets object is in use, and the next load follows it: the setting is
    // read at each load, not kept from construction. The value ends in a slash because the asset
    // paths do not start with one.
    CConfigStore::getValue(ZapfieldAssets::kAssetFolderSetting) = folder.string() + "/";
    Zapfield::CBitmap* picture = assets.loadBitmap("images/small.png");
    EXPECT_EQ(picture->getWidth(), 3);
    ZapfieldAssets::freeBitmap(picture);
    Zapfield::FontHandle font = assets.loadFont("fonts/game.ttf");
    EXPECT_NE(font, nullptr);
    ZapfieldAssets::freeFont(font);
    EXPECT_EQ(assets.loadFont("fonts/missing.ttf"), nullptr);
    EXPECT_EQ(assets.loadSound("audio/s.wav"), nullptr) << "sounds come only with the data";
    std::error_code ignored;
    // With the error code a failed cleanup is ignored; without it, remove_all would throw out of
    // the test.
    std::filesystem::remove_all(folder, ignored);
}

// A data file whose entry "/which" names it.
std::string dataFile(const std::string& which)
{
    Core::CDataStore store;
    store.set_compress(true);
    store.set_scramble(true);
    store.set_data("/which", which.data(), uint32_t(which.size()));
    void* form = nullptr;
    uint32_t size = 0;
    store.save_to_memory(&form, &size);
    // The size is passed along because the bytes are binary and may contain zeros, at which a
    // plain C string would end.
    return std::string(static_cast<const char*>(form), size);
}

TEST(ZapfieldDataExpansions, TheFirstExpansionHoldingTheDataFileIsLoadedAndNoLaterOne)
{
    struct Installed {
        // Needs 64 bits: 2177461858 is above the largest signed 32-bit value, 2147483647.
        int64_t id;
        const char* dataFile;  // null: the expansion has no "zf.dat"; "damaged": no store
    };
    struct Case {
        const char* name;
        std::vector<Installed> expansions;
        // The place in the loader's own list of ids, not among the installed expansions: 763165
        // gives 2 even when it is the second one installed. -1 means none was found.
        int32_t index;
        const char* loaded;  // the "/which" of the loaded store, null when it stays empty
    };
    // The damaged case shows that the search goes by the presence of "zf.dat" and not by its
    // content: index 0 is returned, its load leaves the store empty, and the valid third expansion
    // is not tried.
    const Case cases[] = {
        {"none installed", {}, -1, nullptr},
        {"the second and third hold it", {{2177461858, "second"}, {763165, "third"}}, 1, "second"},
        {"the first lacks it", {{971001241, nullptr}, {763165, "third"}}, 2, "third"},
        {"a damaged file stops the search", {{971001241, "damaged"}, {763165, "third"}}, 0, nullptr},
        {"another id does not count", {{12345, "other"}}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ContentLocation location;
        for (const Installed& e : c.expansions) {
            testsupport::ContentLocation::Entries files;
            if (e.dataFile)
                files.push_back({"zf.dat", std::string(e.dataFile) == "damaged" ? std::string("not a store")
                                                                                 : dataFile(e.dataFile)});
            files.push_back({"readme.txt", "x"});
            location.folderExpansion("E" + std::to_string(e.id) + ".qvxp",
                                     "Name=E\r\nUID=" + std::to_string(e.id) + "\r\n", files);
        }
        // The scan comes after the expansions are written, so that it can find them.
        location.scan();
        EXPECT_EQ(ZapfieldAssets::findDataExpansion(), c.index);
        ZapfieldAssets assets;
        assets.loadFromDataExpansion();
        std::string which;
        assets.store.get_string("/which", &which);
        EXPECT_EQ(assets.isEmpty(), c.loaded == nullptr);
        EXPECT_EQ(which, c.loaded ? c.loaded : "");
    }
}

}  // namespace zapfieldassetstest
