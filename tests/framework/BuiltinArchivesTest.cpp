#include "framework/BuiltinArchives.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "core/CoreTestSupport.h"
#include "framework/ResourceStore.h"

namespace {

// The content archive in its C-header form, packed by the build from the same manifest.
namespace header {
#include "resources/content_archive.h"
}

namespace store = Ostra::ResourceStore;
using Ostra::BuiltinArchive;

std::set<std::string> namesOf(BuiltinArchive archive)
{
    const Ostra::BuiltinArchiveData data = Ostra::getBuiltinArchive(archive);
    store::closeArchive();
    store::openArchive(data.data, data.size);
    std::set<std::string> names;
    for (int k = 0; k < store::getResourceCount(); ++k)
        names.insert(store::getResourceName(k));
    store::closeArchive();
    return names;
}

// The entry of the main archive, read through the store.
std::string entry(BuiltinArchive archive, const char* name)
{
    const Ostra::BuiltinArchiveData data = Ostra::getBuiltinArchive(archive);
    store::closeArchive();
    store::openArchive(data.data, data.size);
    int32_t size = 0;
    void* bytes = store::getResource(name, &size);
    std::string content = bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : "<null>";
    store::releaseResource(bytes);
    store::closeArchive();
    return content;
}

uint32_t big32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + k]);
    return value;
}

uint32_t little(const std::string& bytes, size_t offset, int width)
{
    uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + k]);
    return value;
}

// A PNG whose chunks carry valid checksums and whose image data inflates to its rows.
void expectValidPng(const std::string& png, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    uint32_t width = 0, height = 0;
    std::string idat;
    bool ended = false;
    for (size_t at = 8; at + 12 <= png.size() && !ended;) {
        const uint32_t length = big32(png, at);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type = png.substr(at + 4, 4);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(crc, big32(png, at + 8 + length)) << type;
        if (type == "IHDR") {
            width = big32(png, at + 8);
            height = big32(png, at + 12);
            EXPECT_EQ(png[at + 16], 8) << "bit depth";
            EXPECT_EQ(png[at + 17], 2) << "RGB";
        } else if (type == "IDAT") {
            idat += png.substr(at + 8, length);
        }
        ended = type == "IEND";
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    ASSERT_GT(width * height, 0u);
    std::string rows(height * (1 + 3 * width), '\0');
    uLongf produced = rows.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &produced, reinterpret_cast<const Bytef*>(idat.data()),
                         idat.size()),
              Z_OK);
    EXPECT_EQ(produced, rows.size());
}

// A PCM WAV whose chunk sizes agree with its length; returns its frame count.
uint32_t expectValidWav(const std::string& wav, const std::string& name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(little(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(little(wav, 20, 2), 1u) << "PCM";
    EXPECT_EQ(little(wav, 24, 4), 44100u);
    const uint32_t blockAlign = little(wav, 32, 2);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(little(wav, 40, 4), wav.size() - 44);
    return blockAlign ? little(wav, 40, 4) / blockAlign : 0;
}

std::string fontFile(const char* name)
{
    return coretest::readWholeFile(std::string("/usr/share/fonts/truetype/dejavu/") + name);
}

}  // namespace

TEST(BuiltinArchives, EveryArchiveHoldsTheNamesItsClientsAskFor)
{
    std::set<std::string> main = {"editor/font/entypo.ttf", "editor/font/MyriadPro-Bold.otf",
                                  "editor/font/MyriadPro-Bold.ttf", "editor/font/Roboto-Bold.ttf",
                                  "editor/font/Roboto-Regular.ttf", "editor/font2/Oswald-Bold.ttf",
                                  "editor/font2/Oswald-Regular.ttf", "factory/buschain.zip",
                                  "fx/yv_reverb/yv_send_preset.fxPreset", "fx/common/ArrowDownBig.png",
                                  "fx/common/ArrowLeftBig.png", "fx/common/ArrowRightBig.png",
                                  "fx/common/SmallSoftButtonRed.png", "fx/common/SmallSoftButtonWhite.png",
                                  "fx/common/soft_dial.png", "init/resampler/init.qvr", "init/init preset.qrvl",
                                  "language/de/tooltip.txt", "language/en/tooltip.txt", "skins/factory.zip",
                                  "skins/kelmOrdine_Cobalt-Blue.zip", "skins/kelmOrdine_Chrono_Jade.zip",
                                  "skins/kelmOrdine_Vintage.zip", "updates/settings_update.zip",
                                  "xp_stuff/custom_xp_icon.png"};
    for (const char* background :
         {"YVReverb_send", "BitCrusher", "Chorus", "Compressor", "Delay", "Delay_send", "Distortion", "EQ",
          "Equalizer", "EqualizerPopup", "Flanger", "Fuzzbox", "FXReverb", "GatedReverb", "Impulse", "Limiter",
          "MBDistortion", "MiniChain", "mstEQ", "Phaser", "Reverb", "RingMod", "Room", "Stereo", "TapeStop",
          "Durovirev", "BVerb", "WaveShaper"})
        main.insert(std::string("fx/bg/") + background + ".png");
    for (int k = 0; k < 10; ++k)
        main.insert("shaper/SHAPER_" + std::to_string(k) + ".tbl");
    EXPECT_EQ(namesOf(BuiltinArchive::kMain), main);

    EXPECT_EQ(namesOf(BuiltinArchive::kNoiseA),
              (std::set<std::string>{"Sounds/CracklesNoise2.wav", "Sounds/ScratchesNoise1.wav",
                                     "Sounds/ScratchesNoise2.wav", "Sounds/ScratchesNoise3.wav",
                                     "Sounds/ScratchesNoise4.wav"}));
    EXPECT_EQ(namesOf(BuiltinArchive::kNoiseB),
              (std::set<std::string>{"Sounds/CracklesNoise1.wav", "Sounds/CracklesNoise3.wav",
                                     "Sounds/CracklesNoise4.wav", "Sounds/Hum 50hz.wav", "Sounds/Hum 60hz.wav",
                                     "Sounds/LowRumble1.wav", "Sounds/LowRumble2.wav"}));
    EXPECT_EQ(namesOf(BuiltinArchive::kFonts), (std::set<std::string>{"arial.ttf", "arialbd.ttf"}));
    EXPECT_EQ(namesOf(BuiltinArchive::kContent),
              (std::set<std::string>{"account.png", "close_button.png", "cloud_dl.png", "copy_button.png",
                                     "installer_button.png", "login.png", "login_button.png", "main_internal.png",
                                     "manual_button.png", "bman_button.png"}));
}

TEST(BuiltinArchives, EntriesAreOfTheirKind)
{
    for (BuiltinArchive archive : {BuiltinArchive::kMain, BuiltinArchive::kContent})
        for (const std::string& name : namesOf(archive))
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                expectValidPng(entry(archive, name.c_str()), name);

    for (BuiltinArchive archive : {BuiltinArchive::kNoiseA, BuiltinArchive::kNoiseB})
        for (const std::string& name : namesOf(archive))
            EXPECT_GT(expectValidWav(entry(archive, name.c_str()), name), 0u);

    for (int k = 0; k < 10; ++k) {
        const std::string name = "shaper/SHAPER_" + std::to_string(k) + ".tbl";
        SCOPED_TRACE(name);
        const std::string table = entry(BuiltinArchive::kMain, name.c_str());
        ASSERT_EQ(table.size(), 65540u);
        EXPECT_EQ(little(table, 0, 4), 16384u);
        std::vector<float> curve(16384);
        std::memcpy(curve.data(), table.data() + 4, table.size() - 4);
        EXPECT_EQ(curve[8192], 0.0f) << "index 8192 stands for input 0";
        EXPECT_TRUE(std::is_sorted(curve.begin(), curve.end()));
        EXPECT_GE(curve.front(), -1.0f);
        EXPECT_LE(curve.back(), 1.0f);
    }

    const std::string sans = fontFile("DejaVuSans.ttf"), bold = fontFile("DejaVuSans-Bold.ttf");
    ASSERT_FALSE(sans.empty());
    // Compared as a whole; a mismatch would print megabytes.
    EXPECT_TRUE(entry(BuiltinArchive::kFonts, "arial.ttf") == sans);
    EXPECT_TRUE(entry(BuiltinArchive::kFonts, "ARIALBD.TTF") == bold);
    EXPECT_TRUE(entry(BuiltinArchive::kMain, "editor/font/Roboto-Regular.ttf") == sans);
    EXPECT_TRUE(entry(BuiltinArchive::kMain, "editor/font2/Oswald-Bold.ttf") == bold);

    EXPECT_EQ(entry(BuiltinArchive::kMain, "language/de/tooltip.txt"), "");
    EXPECT_EQ(entry(BuiltinArchive::kMain, "#wavetables/wt.package"), "<null>");
}

TEST(BuiltinArchives, ZipEntriesOpenAsZipArchives)
{
    for (const char* skin : {"skins/factory.zip", "SKINS/FACTORY.ZIP", "skins/kelmOrdine_Cobalt-Blue.zip",
                             "skins/kelmOrdine_Chrono_Jade.zip", "skins/kelmOrdine_Vintage.zip"}) {
        SCOPED_TRACE(skin);
        const std::string zip = entry(BuiltinArchive::kMain, skin);
        Core::CFastFile file;
        EXPECT_TRUE(file.open_zip_memory(zip.data(), zip.size()));
        EXPECT_TRUE(file.has_entry("editor/skin.txt"));
    }
    for (const char* empty : {"factory/buschain.zip", "updates/settings_update.zip"}) {
        SCOPED_TRACE(empty);
        const std::string zip = entry(BuiltinArchive::kMain, empty);
        Core::CFastFile file;
        EXPECT_EQ(file.open_zip_memory(zip.data(), zip.size()), nullptr);
        EXPECT_TRUE(file.is_open()) << "a valid archive without entries";
        EXPECT_EQ(file.get_state(), Core::CFastFile::kStateNormal);
    }
}

TEST(BuiltinArchives, TheHeaderFormHoldsTheEmbeddedBytes)
{
    const Ostra::BuiltinArchiveData content = Ostra::getBuiltinArchive(BuiltinArchive::kContent);
    ASSERT_EQ(header::kResource_size, content.size);
    EXPECT_EQ(std::memcmp(header::kResource, content.data, content.size), 0);
    EXPECT_EQ(sizeof header::kResource, header::kResource_size);
}
