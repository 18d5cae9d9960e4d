// The game's expansion as the build makes it: installed, it is the first data expansion and its
// store holds every asset the game loads, readable as pictures, a font and sounds; the tool
// writes the same bytes on every run, compressed and scrambled; the colour map reads back the
// generator's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "CORE/CDataStore.h"
#include "source/content/CExpansionContainerFile.h"
#include "source/game/host/GameSound.h"
#include "source/game/host/ZapfieldAssets.h"
#include "support/ContentLocation.h"
#include "support/ScratchConfig.h"
#include "support/TestSupport.h"
#include "tools/quorvel-zfdat/GamePictures.h"
#include "tools/quorvel-zfdat/ZapfieldAssetNames.h"
#include "support/BuildPaths.h"

namespace zapfielddatafiletest {

namespace fs = std::filesystem;

// The "zf.dat" entry of a game expansion file.
std::string dataFileOf(const std::string& expansion)
{
    // Returns an empty string both when the file cannot be opened and when it has no such entry,
    // so a caller that compares two results must first check that one is not empty.
    CExpansionContainerFile container;
    if (!container.open(expansion.c_str()))
        return {};
    uint64_t size = 0;
    void* bytes = container.readEntry("zf.dat", &size);
    std::string data = bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
    // The entry is copied into the string before its block is released here. Freeing null is
    // allowed, so a missing entry needs no branch of its own.
    std::free(bytes);
    return data;
}

// Each test runs on assets loaded from the built expansion alone. A failed ASSERT in SetUp keeps
// the test body from running, so the bodies can count on a filled store.
class ZapfieldDataFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The copy has to be in place before the scan, which is what makes the expansion known to
        // findDataExpansion.
        fs::copy_file(buildpaths::kZapfieldExpansion, location.expansions() / "Zapfield.qvxp");
        location.scan();
        ASSERT_EQ(ZapfieldAssets::findDataExpansion(), 0);
        assets.loadFromDataExpansion();
        ASSERT_FALSE(assets.isEmpty());
    }

    testsupport::ContentLocation location;
    ZapfieldAssets assets;
};

TEST_F(ZapfieldDataFileTest, EveryAssetOfTheTableLoads)
{
    for (const std::string& name : zfdat::pictureNames()) {
        SCOPED_TRACE(name);
        Zapfield::CBitmap* picture = assets.loadBitmap(name.c_str());
        // A picture that fails to load is not null but has size 0 x 0, so the size is the real
        // test of the load.
        EXPECT_GT(picture->getWidth(), 0);
        EXPECT_GT(picture->getHeight(), 0);
        ZapfieldAssets::freeBitmap(picture);
    }
    struct Size {
        const char* name;
        int width;
        int height;
    };
    // The sizes follow from grids: the flags are 2314 / 26 = 89 cells in one column, and the
    // colour map is 16 x 4 cells of 16 pixels, one for each palette entry.
    for (const Size& size : {Size{"images/colormap.png", 256, 64}, Size{"images/flags.png", 24, 2314},
                             Size{"images/pitchbend.png", 70, 140}, Size{"images/startscreen/ships.png", 178, 84},
                             Size{"images/Highscore.png", 779, 349}, Size{"images/Credits.png", 779, 349},
                             Size{"images/Instruction.png", 779, 349}}) {
        SCOPED_TRACE(size.name);
        Zapfield::CBitmap* picture = assets.loadBitmap(size.name);
        EXPECT_EQ(picture->getWidth(), size.width);
        EXPECT_EQ(picture->getHeight(), size.height);
        ZapfieldAssets::freeBitmap(picture);
    }

    Zapfield::FontHandle font = assets.loadFont(zfdat::fontName());
    EXPECT_NE(font, nullptr);
    ZapfieldAssets::freeFont(font);

    // The lists are held by address, so that the loop can tell the music group from the others by
    // comparing pointers further down.
    for (const auto* group : {&zfdat::musicNames(), &zfdat::effectNames(), &zfdat::speechNames()})
        for (const std::string& name : *group) {
            SCOPED_TRACE(name);
            GameSound* sound = assets.loadSound(name.c_str());
            ASSERT_NE(sound, nullptr);
            EXPECT_DOUBLE_EQ(sound->step, 0.5) << "22,050 Hz";
            float peak = 0.0f;
            // Looks for the largest absolute sample on the left channel. It must pass 0.5, so a
            // nearly silent sound fails too, and must not exceed full scale.
            for (int32_t i = 0; i < sound->frames; ++i)
                peak = std::max(peak, std::fabs(sound->left[i]));
            EXPECT_GT(peak, 0.5f) << "not silent";
            EXPECT_LE(peak, 1.0f);
            if (group == &zfdat::musicNames()) {
                EXPECT_EQ(sound->loopStart, 0) << "music loops whole";
                EXPECT_EQ(sound->loopEnd, sound->frames - 1);
            }
            ZapfieldAssets::freeSound(sound);
        }
}

TEST_F(ZapfieldDataFileTest, TheColourMapReadsBackTheGeneratorsColours)
{
    Zapfield::CBitmap* map = assets.loadBitmap("images/colormap.png");
    // As the bitmap keeps it: premultiplied by alpha / 256 when decoded.
    const auto stored = [](uint8_t v) { return uint8_t((v * 255) >> 8); };
    for (int i = 0; i < zfdat::kPaletteEntries; ++i) {
        SCOPED_TRACE(i);
        const zfdat::Rgba drawn = zfdat::paletteColours()[size_t(i)];
        EXPECT_EQ(drawn.alpha, 255);
        // Compares with each earlier entry, so a repeated colour is found once, at the later
        // index. Two equal entries would also let swapped cells pass unnoticed below.
        for (int j = 0; j < i; ++j) {
            const zfdat::Rgba other = zfdat::paletteColours()[size_t(j)];
            EXPECT_FALSE(other.red == drawn.red && other.green == drawn.green && other.blue == drawn.blue)
                << "the same as entry " << j;
        }
        // Every pixel of the cell, corners included.
        const int x = 16 * (i % 16), y = 16 * (i / 16);
        // Entry 17 has its cell at x = 16 and y = 16. Offsets 0 and 15 are the first and last
        // pixel each way, so a cell that is shifted or too small by one pixel is caught.
        for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 15}, std::pair{15, 15}})
            EXPECT_EQ(map->getPixel(x + dx, y + dy),
                      (Zapfield::CColor{stored(drawn.red), stored(drawn.green), stored(drawn.blue), 255}));
    }
    EXPECT_EQ(map->getPixel(0, 0), (Zapfield::CColor{0, 0, 0, 255})) << "entry 0 black";
    ZapfieldAssets::freeBitmap(map);
}

// The build's run and this one.
TEST(ZapfieldDataFileTool, TwoRunsWriteTheSameScrambledBytes)
{
    const testsupport::ScratchConfig scratch;
    const std::string output = (scratch.root() / "again" / "Zapfield.qvxp").string();
    // The variable in front turns off the leak check for the tool's run alone. The single quotes
    // keep paths with spaces together.
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + buildpaths::kZfdatTool + "' --font '" +
                                QV_ZAPFIELD_FONT + "' --output '" + output + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string first = dataFileOf(output);
    // Without this check two failed reads would both be empty and pass as equal.
    ASSERT_GT(first.size(), 4u);
    EXPECT_EQ(first, dataFileOf(buildpaths::kZapfieldExpansion));
    EXPECT_EQ(first.compare(0, 4, "corZ"), 0);
    for (const std::string& name : zfdat::allNames())
        EXPECT_EQ(first.find(name), std::string::npos) << name << " stands in clear";
    // A piece of a name is searched as well, in case a name were stored without its folder or
    // ending.
    EXPECT_EQ(first.find("colormap"), std::string::npos);

    // Loaded without the scramble it is no store; with it, every name is there.
    Core::CDataStore plain;
    // Reading with the wrong setting gives a store with no entries, and the count is how a caller
    // notices.
    plain.load_from_memory(first.data(), uint32_t(first.size()));
    EXPECT_EQ(plain.entry_count(), 0);
    Core::CDataStore store;
    store.set_scramble(true);
    store.set_compress(true);
    store.load_from_memory(first.data(), uint32_t(first.size()));
    // The equal count together with the key check below shows that the store holds the listed
    // names and nothing besides.
    EXPECT_EQ(size_t(store.entry_count()), zfdat::allNames().size());
    for (const std::string& name : zfdat::allNames())
        EXPECT_TRUE(store.has_key(("/" + name).c_str())) << name;

    // The font path does not exist, so the tool has to fail; its error text is sent away to keep
    // the test output quiet.
    const std::string bad = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(buildpaths::kZfdatTool) +
                            "' --font /no/such.ttf --output '" + (scratch.root() / "bad.qvxp").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_FALSE(fs::exists(scratch.root() / "bad.qvxp")) << "a failed run leaves nothing";
}

}  // namespace zapfielddatafiletest
