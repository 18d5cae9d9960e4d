/*
 * Checks the archives built into the program: which names each one holds, and whether the entries
 * really are the pictures, recordings, tables, fonts and zip files that their names promise.
 * Nearly everything goes through namesOf and entry, which open an archive in the resource store,
 * copy out what they need and close it again. The store has one open archive at a time, shared by
 * all callers, so no test keeps it open or holds a pointer into it. The expect helpers then take
 * the copied bytes apart, and the last test compares the embedded content archive with its
 * C-header form.
 */
#include "framework/BuiltinArchives.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/CMemoryDataStream.h"
#include "core/CoreTestSupport.h"
#include "framework/ResourceStore.h"
#include "source/files/CWavFile.h"

namespace {

// The content archive in its C-header form, packed by the build from the same manifest.
namespace header {
#include "resources/content_archive.h"
}

namespace store = Ostra::ResourceStore;
using Ostra::BuiltinArchive;

// Lists the names exactly as stored, including their case. The store is closed first in case an
// archive is still open, and the names are copied into the set, so they remain usable after the
// closing call and while entry opens the store anew.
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
    // The bytes are copied before they are released and the archive is closed. A missing entry
    // becomes "<null>", which keeps it apart from an entry that exists but has no bytes.
    std::string content = bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : "<null>";
    store::releaseResource(bytes);
    store::closeArchive();
    return content;
}

// Reads four bytes, most significant first, as PNG stores its numbers: 00 00 01 00 gives 256. The
// caller must make sure that offset + 4 lies within the string. The cast to uint8_t matters where
// char is signed, since a byte such as 0xFF would otherwise set all the higher bits.
uint32_t big32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int k = 0; k < 4; ++k)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + k]);
    return value;
}

// The counterpart for WAV and table files, least significant byte first, for widths up to 4. It
// starts at the last byte and shifts downwards: 00 40 00 00 gives 0x4000, which is 16384.
uint32_t little(const std::string& bytes, size_t offset, int width)
{
    uint32_t value = 0;
    for (int k = width - 1; k >= 0; --k)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + k]);
    return value;
}

// A PNG (8-bit RGB, or RGBA as the drawn pictures are) whose chunks carry valid checksums and
// whose image data inflates to its rows.
void expectValidPng(const std::string& png, const std::string& name)
{
    SCOPED_TRACE(name);
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4),
    // so a picture needs more than 33.
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    uint32_t width = 0, height = 0, channels = 0;
    std::string idat;
    bool ended = false;
    // A chunk takes at least 12 bytes: length, type and checksum around data that may be empty.
    // The loop ends at IEND or when fewer than 12 bytes are left, and in the second case ended
    // stays false and fails the check below.
    for (size_t at = 8; at + 12 <= png.size() && !ended;) {
        const uint32_t length = big32(png, at);
        // Has to come before the checksum and the substr calls, as the length is read from the
        // file and could point beyond its end.
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type = png.substr(at + 4, 4);
        // The checksum covers the type and the data but not the length field, hence the start at
        // at + 4 and the 4 extra bytes.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
        EXPECT_EQ(crc, big32(png, at + 8 + length)) << type;
        if (type == "IHDR") {
            // The chunk's data starts at at + 8: width, height, then bit depth at at + 16 and
            // colour type at at + 17, where 2 is RGB and 6 is RGBA.
            width = big32(png, at + 8);
            height = big32(png, at + 12);
            EXPECT_EQ(png[at + 16], 8) << "bit depth";
            EXPECT_TRUE(png[at + 17] == 2 || png[at + 17] == 6) << "RGB or RGBA";
            channels = png[at + 17] == 6 ? 4 : 3;
        } else if (type == "IDAT") {
            // The compressed stream may be split over several IDAT chunks at arbitrary places, so
            // it can only be inflated once all of them are joined.
            idat += png.substr(at + 8, length);
        }
        ended = type == "IEND";
        at += 12 + length;
    }
    EXPECT_TRUE(ended);
    ASSERT_GT(width * height, 0u);
    // Each row is preceded by one filter byte. An RGBA picture 10 pixels wide and 4 high gives 4 *
    // (1 + 40) = 164 bytes. This holds for pictures without interlacing.
    std::string rows(height * (1 + channels * width), '\0');
    uLongf produced = rows.size();
    // Image data longer than the rows makes uncompress fail for lack of room; shorter data shows
    // in the comparison of produced that follows.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rows.data()), &produced, reinterpret_cast<const Bytef*>(idat.data()),
                         idat.size()),
              Z_OK);
    EXPECT_EQ(produced, rows.size());
}

// A vinyl noise recording: a stereo 44,100 Hz WAV whose RIFF size agrees with its length, that
// loops over all of its frames and is audible but well below full scale.
void expectNoiseRecording(const std::string& wav, const std::string& name)
{
    SCOPED_TRACE(name);
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the four-byte tag and the size field itself, hence the 8.
    EXPECT_EQ(little(wav, 4, 4), wav.size() - 8);
    // The stream takes a writable pointer, which the const argument cannot give. The copy is
    // declared before the stream and the file, so its bytes outlive both.
    std::string copy = wav;
    Core::CMemoryDataStream stream(copy.data(), static_cast<int32_t>(copy.size()),
                                   Core::CMemoryDataStream::kBorrowed);
    Core::CWavFile file(1);
    ASSERT_TRUE(file.loadFromStream(&stream)) << file.getErrorText();
    EXPECT_EQ(file.getChannelCount(), 2);
    EXPECT_EQ(file.getSampleRate(), 44100.0f);
    ASSERT_GE(file.getNumFrames(), 44100u);
    EXPECT_TRUE(file.hasLoop());
    EXPECT_EQ(file.getLoopStart(), 0u);
    EXPECT_EQ(file.getLoopEnd(), file.getNumFrames());
    for (int ch = 0; ch < 2; ++ch) {
        const float* samples = file.getSampleBuffers()[ch];
        double energy = 0.0;
        float peak = 0.0f;
        for (uint32_t n = 0; n < file.getNumFrames(); ++n) {
            // Summed in double, since adding tens of thousands of small squares in float would
            // lose precision.
            energy += double(samples[n]) * samples[n];
            peak = std::max(peak, std::fabs(samples[n]));
        }
        const double rms = std::sqrt(energy / file.getNumFrames());
        // An RMS of 0.001 is 60 dB below full scale, so a silent or nearly silent channel fails.
        EXPECT_GT(rms, 1e-3) << "channel " << ch;
        EXPECT_LT(peak, 0.99f) << "channel " << ch;
    }
    // Periodic over the loop: the seam jumps no more than neighbouring samples do elsewhere.
    const float* left = file.getSampleBuffers()[0];
    // The largest step between neighbouring samples is the measure for the step from the last
    // frame back to the first, which playback takes each time it loops. A bigger one could be
    // heard as a click. Only the left channel is examined.
    float largest = 0.0f;
    for (uint32_t n = 1; n < file.getNumFrames(); ++n)
        largest = std::max(largest, std::fabs(left[n] - left[n - 1]));
    EXPECT_LE(std::fabs(left[0] - left[file.getNumFrames() - 1]), largest);
}

// Reads a font installed on the system, so the font comparison depends on these packages being
// present; an empty result ends that test before anything is compared.
std::string fontFile(const char* name)
{
    return coretest::readWholeFile(std::string("/usr/share/fonts/truetype/") + name);
}

}  // namespace

// The sets are compared as a whole, so an additional entry fails just as a missing or renamed one
// does. Adding a resource to an archive means adding its name here.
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
                                  "skins/Miravelde_Cobalt-Blue.zip", "skins/Miravelde_Chrono_Jade.zip",
                                  "skins/Miravelde_Vintage.zip", "updates/settings_update.zip", "#wavetables/wt.package",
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
            expectNoiseRecording(entry(archive, name.c_str()), name);

    for (int k = 0; k < 10; ++k) {
        const std::string name = "shaper/SHAPER_" + std::to_string(k) + ".tbl";
        SCOPED_TRACE(name);
        const std::string table = entry(BuiltinArchive::kMain, name.c_str());
        // A four-byte count and 16384 floats of four bytes: 4 + 65536 = 65540. The exact size must
        // be established before the memcpy, which copies everything after the count into a vector
        // of just that many floats.
        ASSERT_EQ(table.size(), 65540u);
        EXPECT_EQ(little(table, 0, 4), 16384u);
        std::vector<float> curve(16384);
        std::memcpy(curve.data(), table.data() + 4, table.size() - 4);
        EXPECT_EQ(curve[8192], 0.0f) << "index 8192 stands for input 0";
        // Every curve keeps the sign of its input and stays within full scale; all but table 6
        // are odd.
        for (int i = 1; i < 8192; ++i) {
            ASSERT_GE(curve[8192 + i], 0.0f) << i;
            ASSERT_LE(curve[8192 + i], 1.0f) << i;
            ASSERT_LE(curve[8192 - i], 0.0f) << i;
            if (k != 6) {
                ASSERT_EQ(curve[8192 - i], -curve[8192 + i]) << i;
            }
        }
    }

    struct FontCase {
        BuiltinArchive archive;
        const char* entry;
        const char* file;
    };
    // Pairs an archive entry with the installed font whose bytes it must hold; the family often
    // differs from the entry's name, as with arial.ttf and Liberation Sans. ARIALBD.TTF is stored
    // in lower case, so this row also shows that lookups ignore case.
    const FontCase fonts[] = {
        {BuiltinArchive::kFonts, "arial.ttf", "liberation2/LiberationSans-Regular.ttf"},
        {BuiltinArchive::kFonts, "ARIALBD.TTF", "liberation2/LiberationSans-Bold.ttf"},
        {BuiltinArchive::kMain, "editor/font/Roboto-Regular.ttf", "roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"},
        {BuiltinArchive::kMain, "editor/font/Roboto-Bold.ttf", "roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"},
        {BuiltinArchive::kMain, "editor/font2/Oswald-Bold.ttf", "roboto/unhinted/RobotoCondensed-Bold.ttf"},
        {BuiltinArchive::kMain, "editor/font2/Oswald-Regular.ttf", "roboto/unhinted/RobotoCondensed-Regular.ttf"},
        {BuiltinArchive::kMain, "editor/font/entypo.ttf", "fonts-entypo/entypo.ttf"},
        {BuiltinArchive::kMain, "editor/font/MyriadPro-Bold.otf", "dejavu/DejaVuSans-Bold.ttf"},
    };
    for (const FontCase& font : fonts) {
        SCOPED_TRACE(font.entry);
        const std::string file = fontFile(font.file);
        ASSERT_FALSE(file.empty());
        // Compared as a whole; a mismatch would print megabytes.
        EXPECT_TRUE(entry(font.archive, font.entry) == file);
    }

    EXPECT_EQ(entry(BuiltinArchive::kMain, "language/de/tooltip.txt"), "");
}

TEST(BuiltinArchives, ZipEntriesOpenAsZipArchives)
{
    for (const char* skin : {"skins/factory.zip", "SKINS/FACTORY.ZIP", "skins/Miravelde_Cobalt-Blue.zip",
                             "skins/Miravelde_Chrono_Jade.zip", "skins/Miravelde_Vintage.zip"}) {
        SCOPED_TRACE(skin);
        // Declared before the file object, so that the bytes last for as long as the archive
        // opened on them.
        const std::string zip = entry(BuiltinArchive::kMain, skin);
        Core::CFastFile file;
        EXPECT_TRUE(file.open_zip_memory(zip.data(), zip.size()));
        EXPECT_TRUE(file.has_entry("editor/skin.txt"));
    }
    {
        // The factory bus chains: an archive with entries.
        const std::string zip = entry(BuiltinArchive::kMain, "factory/buschain.zip");
        Core::CFastFile file;
        EXPECT_NE(file.open_zip_memory(zip.data(), zip.size()), nullptr);
        EXPECT_EQ(file.get_state(), Core::CFastFile::kStateNormal);
    }
    for (const char* empty : {"#wavetables/wt.package"}) {
        SCOPED_TRACE(empty);
        const std::string zip = entry(BuiltinArchive::kMain, empty);
        Core::CFastFile file;
        // The call returns the first entry, so null alone does not mean failure: an archive
        // without entries gives null as well. is_open and the state tell the two apart.
        EXPECT_EQ(file.open_zip_memory(zip.data(), zip.size()), nullptr);
        EXPECT_TRUE(file.is_open()) << "a valid archive without entries";
        EXPECT_EQ(file.get_state(), Core::CFastFile::kStateNormal);
    }
}

// The update the editor offers when "Chords/Basic Chords 1.arpPreset" is missing from the
// arpeggiator's settings folder: every kind's module presets and the send preset, all below
// "settings/", which its one mapping copies into the content location's settings.
TEST(BuiltinArchives, SettingsUpdateIsAPatchZipOfTheModulePresets)
{
    const std::string zip = entry(BuiltinArchive::kMain, "updates/settings_update.zip");
    Core::CFastFile file;
    ASSERT_NE(file.open_zip_memory(zip.data(), zip.size()), nullptr);
    const auto text = [&file](const char* name) {
        uint64_t size = 0;
        // The buffer belongs to the caller and is freed with std::free once it is copied, which
        // also accepts the null of a missing entry.
        void* bytes = file.read_entry_name(name, &size);
        const std::string content = bytes ? std::string(static_cast<const char*>(bytes), size) : "<null>";
        std::free(bytes);
        return content;
    };
    // The line break in front makes sure that the key starts a line and is not the tail of a
    // longer one.
    EXPECT_NE(text("import.txt").find("\nsettings=settings\r\n"), std::string::npos) << text("import.txt");
    EXPECT_EQ(text("settings/FX/yv_send_preset.fxPreset"), entry(BuiltinArchive::kMain, "fx/yv_reverb/yv_send_preset.fxPreset"));
    // The bound of 16 also catches a missing entry, whose "<null>" has only 6 characters.
    EXPECT_GT(text("settings/Arpeggiator/Chords/Basic Chords 1.arpPreset").size(), 16u)
        << text("settings/Arpeggiator/Chords/Basic Chords 1.arpPreset");

    std::set<std::string> kinds;
    for (const Core::CFastFile::ZipEntry* item = file.get_entries(); item; item = item->next) {
        const std::string name = item->name;
        if (name == "import.txt")
            continue;
        SCOPED_TRACE(name);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. It must hold before the name is cut below.
        ASSERT_EQ(name.rfind("settings/", 0), 0u);
        // Also rules out entries for bare folders, which have no data.
        EXPECT_GT(item->uncompressed_size, 0u);
        // "settings/" has 9 characters, and the kind runs from there to the next slash: in
        // "settings/FX/yv_send_preset.fxPreset" that slash is at 11, which gives the 2 characters
        // "FX". A file directly below settings would enter the set under its own name and fail the
        // comparison.
        kinds.insert(name.substr(9, name.find('/', 9) - 9));
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"Arpeggiator", "Chorder", "FX", "Freeform", "GranularEnvelope", "ModEnv",
                                            "Pitch", "Resampler", "Spectral", "Trancegate"}));
}

TEST(BuiltinArchives, TheHeaderFormHoldsTheEmbeddedBytes)
{
    const Ostra::BuiltinArchiveData content = Ostra::getBuiltinArchive(BuiltinArchive::kContent);
    // An assertion rather than an expectation, because memcmp reads content.size bytes from both
    // arrays.
    ASSERT_EQ(header::kResource_size, content.size);
    EXPECT_EQ(std::memcmp(header::kResource, content.data, content.size), 0);
    EXPECT_EQ(sizeof header::kResource, header::kResource_size);
}
