/*
 * Builds one multisample file from the WAV files of a folder, taking each zone's root key from the
 * file name. Names are turned into keys first, so files without a note are never opened; the rest
 * are read, brought to 44,100 Hz, sorted by key, block-encoded into a byte vector and written in
 * one go, followed by a small tune text. Zones travel as bare pointers: readFileZone allocates
 * them, the vector carries them and convertSampleToMultisample frees them at the end.
 */
#include "source/files/SampleToMultisample.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CORE/CDirectoryIterator.h"
#include "CORE/CFastFile.h"
#include "CORE/LittleEndian.h"
#include "CORE/PathUtils.h"
#include "source/files/CWavFile.h"
#include "source/files/CompressedSampleBlock.h"
#include "source/files/SampleZoneBuilding.h"
#include "source/files/TuneText.h"

namespace {

constexpr int kMaxKey = 127;
constexpr double kEngineRate = 44100.0;
// The index of a letter is its semitone above C: D is at 2, F at 5, B at 11. Blanks hold the
// places of the sharps.
constexpr const char* kNoteLetters = "C D EF G A B";

// Flats become sharps and the German H becomes B, in this order.
const char* const kNameReplacements[][2] = {{"DB", "C#"}, {"EB", "D#"}, {"GB", "F#"}, {"AB", "G#"},
                                             {"H", "B"},   {"HB", "A#"}, {"BB", "A#"}};

void replaceEvery(std::string& text, const char* from, const char* to)
{
    const std::string what(from);
    const std::string replacement(to);
    // The search resumes behind the inserted text, so a replacement that contained the searched
    // text could not loop forever.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + replacement.size()))
        text.replace(at, what.size(), replacement);
}

// The zone of one file, resampled to the engine rate, or null when it cannot be read.
sample_zone_t* readFileZone(const std::string& path, int key)
{
    Core::CWavFile reader(1);
    if (!reader.loadFile(path.c_str()) || reader.getNumFrames() == 0)
        return nullptr;
    auto* zone = new sample_zone_t{};
    // Copied into padded buffers: the reader's own have no room in front for the players.
    if (!copyReaderChannels(*zone, reader, false)) {
        delete zone;
        return nullptr;
    }
    zone->rootKey = key;
    // The loop has to be in the zone before resampleTo44100 runs, because that call rescales
    // loopStart and loopEnd along with the frames.
    if (!copyReaderLoop(*zone, reader)) {
        zone->loopEnabled = 0;
        zone->loopStart = 0;
        zone->loopEnd = 0;
    }
    zone->velocityHigh = 1.0f;
    zone->keyLow = zone->keyHigh = -1;
    // The file records no rate, so every zone must hold 44,100 Hz material to play in tune.
    if (zone->sampleRate != float(kEngineRate))
        zone->resampleTo44100();
    // A zone the block coder cannot take (no frames, or a rate it could not convert) is skipped.
    if (zone->numFrames == 0 || zone->sampleRate != float(kEngineRate)) {
        freeZoneChannels(*zone);
        delete zone;
        return nullptr;
    }
    return zone;
}

std::vector<sample_zone_t*> readFolderZones(const char* folder)
{
    std::vector<std::string> names;
    Core::list_files(folder, names);
    std::string base(folder);
    Core::add_trailing_slash(base);
    std::vector<sample_zone_t*> zones;
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '/' || !Core::has_extension(name.c_str(), "wav"))
            continue;
        const int key = keyFromSampleFileName(name.c_str());
        if (key < 0)
            continue;
        if (sample_zone_t* zone = readFileZone(base + name, key))
            zones.push_back(zone);
    }
    return zones;
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    Core::write_le32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

void putTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

// The version-1 file: every zone's frames, nothing cut at the loop end.
std::vector<uint8_t> buildVersion1File(const std::vector<sample_zone_t*>& zones)
{
    std::vector<uint8_t> out;
    out.reserve(256);
    putTag(out, "QVMS");
    put32(out, 0);
    putTag(out, "info");
    put32(out, 8);
    put32(out, 1);
    put32(out, 0);  // the count of zones written, filled in below
    uint32_t counter = 8;
    uint32_t written = 0;
    for (const sample_zone_t* zone : zones) {
        std::vector<uint8_t> block(size_t(zone->numFrames) * 8 + 255);
        // Goes into the encoder as the buffer's capacity and afterwards gives the number of bytes
        // to keep.
        uint32_t blockBytes = uint32_t(block.size());
        float* channels[2] = {zone->left, zone->right};
        if (!Core::encodeSampleBlock(channels, zone->numFrames, block.data(), &blockBytes))
            continue;
        ++written;
        putTag(out, "smpl");
        // The 32 covers the eight 32-bit fields that follow; the encoded block comes after them,
        // with its length in the last field.
        put32(out, 32);
        for (uint32_t value : {uint32_t(zone->rootKey), zone->numFrames, uint32_t(zone->loopEnabled), zone->loopStart,
                               zone->loopEnd, 0u, 127u, blockBytes})
            put32(out, value);
        out.insert(out.end(), block.begin(), block.begin() + blockBytes);
        counter += 40 + blockBytes;
    }
    // Both zeros written as placeholders get their values here: offset 4 follows the file tag, and
    // offset 20 follows two tags, two sizes and the version (5 * 4 bytes). A zone the encoder
    // refuses adds to neither.
    Core::write_le32(out.data() + 4, counter);
    Core::write_le32(out.data() + 20, written);
    return out;
}

void writeWholeFile(const std::string& path, std::vector<uint8_t> bytes)
{
    Core::CFastFile file;
    if (file.open_path(path.c_str(), Core::CFastFile::kWrite)) {
        file.write(bytes.data(), bytes.size());
        file.close();
    }
}

}  // namespace

int noteNameToKey(const char* text)
{
    if (!text)
        return -1;
    std::string name(text, std::min<size_t>(std::char_traits<char>::length(text), 3));
    for (char& c : name)
        c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    // The order matters: "Hb3" is raised to "HB3", the H pair turns it into "BB3", and the last
    // pair makes it "A#3", key 10 + 36 + 36 = 82.
    for (const auto& replacement : kNameReplacements)
        replaceEvery(name, replacement[0], replacement[1]);
    // Digits, blanks and underscores in front are skipped, so "_C3" gives 72; a first letter that
    // is still outside A to G ends with -1.
    const auto letter = std::find_if(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (letter == name.end())
        return -1;
    const char* position = std::char_traits<char>::find(kNoteLetters, 12, *letter);
    if (!position)
        return -1;
    int note = int(position - kNoteLetters);
    auto rest = letter + 1;
    if (rest != name.end() && *rest == '#') {
        ++note;
        ++rest;
    }
    // Without digits strtol gives 0, so a bare "C" is key 36.
    const std::string octaveText(rest, name.end());
    const int octave = int(std::strtol(octaveText.c_str(), nullptr, 10));
    return note + 12 * octave + 36;
}

int keyFromSampleFileName(const char* fileName)
{
    const std::string title = Core::get_file_title_str(fileName);
    // A title ending in "C#3" gives 73. In one ending in "oud", O is no note, so the start of the
    // whole name is tried, where "C3 " yields 72. A key below 0, such as "C-4" at -12, also counts
    // as no note.
    const std::string tail = title.size() > 3 ? title.substr(title.size() - 3) : title;
    int key = noteNameToKey(tail.c_str());
    if (key < 0)
        key = noteNameToKey(fileName);
    return key < 0 ? -1 : std::min(key, kMaxKey);
}

int convertSampleToMultisample(const char* folder, const char* outputPath)
{
    if (!folder || !outputPath)
        return 1;
    std::vector<sample_zone_t*> zones = readFolderZones(folder);
    if (zones.empty())
        return 1;
    // Stable, so files that share a root key stay in the order the folder listing gave.
    std::stable_sort(zones.begin(), zones.end(),
                     [](const sample_zone_t* a, const sample_zone_t* b) { return a->rootKey < b->rootKey; });
    writeWholeFile(outputPath, buildVersion1File(zones));
    const std::string tune =
        "TRANSPOSE=" + TuneText::formatFixed(0.0, 2) + "\r\n" + "GAIN=" + TuneText::formatFixed(6.0, 2) + "\r\n";
    writeWholeFile(std::string(outputPath) + ".tune", std::vector<uint8_t>(tune.begin(), tune.end()));
    for (sample_zone_t* zone : zones) {
        freeZoneChannels(*zone);
        delete zone;
    }
    return 0;
}
