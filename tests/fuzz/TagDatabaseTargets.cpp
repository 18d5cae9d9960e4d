// Fuzz targets of the tag database: the bytes as the preset index file, and as a preset whose
// tags and artist the update reads. Every text must come out zero-terminated inside its field.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "fuzz/FuzzTargets.h"
#include "source/content/ExpansionFile.h"
#include "source/content/browser/CTagDatabase.h"
#include "source/engine/CQuorvel.h"
#include "source/presets/CQuorvelPreset.h"

namespace {

using Merra::CTagDatabase;

// The fields are fixed arrays, so a zero in the last byte bounds whatever text is inside. This is
// stricter than finding a zero somewhere: a field ending early but with a non-zero last byte
// aborts too.
void checkTerminated(const CTagDatabase::preset_entry_t& entry)
{
    if (entry.path[sizeof entry.path - 1] != 0 || entry.tags[sizeof entry.tags - 1] != 0 ||
        entry.artist[sizeof entry.artist - 1] != 0)
        std::abort();
}

}  // namespace

QV_FUZZ_TARGET(presetIndex, "preset-index")
{
    const std::string path = fuzz::scratchFile("qvdb", data, size);
    // The result is used without a null test, so even bytes that are no index must give a
    // snapshot, if only an empty one.
    const auto snapshot = CTagDatabase::readIndexFile(path);
    // The two lists must keep equal lengths, whatever the file's folders and stated count say.
    if (snapshot->entries.size() != snapshot->presetPaths.size())
        std::abort();
    for (const CTagDatabase::preset_entry_t& entry : snapshot->entries)
        checkTerminated(entry);
}

QV_FUZZ_TARGET(presetMeta, "preset-meta")
{
    const std::string path = fuzz::scratchFile("qrvl", data, size);
    ExpansionFile file(nullptr, path, "");
    // Starts from empty texts, so the tags and artist checked below come from the read alone.
    CTagDatabase::preset_entry_t entry = CTagDatabase::makeEntry("", "", "");
    CTagDatabase::read_preset_meta(&file, entry);
    checkTerminated(entry);
}

namespace fuzz {

void addTagDatabaseSeeds(std::map<std::string, std::vector<std::vector<uint8_t>>>& seeds)
{
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    const std::string index = (std::filesystem::temp_directory_path() /
                               ("quorvel-fuzz-index-" + std::to_string(getpid()) + ".qvdb"))
                                  .string();
    CTagDatabase::writeIndexFile(index, {CTagDatabase::makeEntry("#ID#7/presets/Lead/Saw.qrvl", "Trance|Lead", "MR. X"),
                                         CTagDatabase::makeEntry("#ID#7/presets/Pad/Warm.qrvl", "", "ARTIST 9")});
    // Assignment drops seeds already under this key, so it has to come before the damaged index is
    // appended below.
    seeds["preset-index"] = {fuzz::fileBytes(index)};
    std::remove(index.c_str());
    // Index folders with a gap and a count far beyond them, as a damaged file has them.
    Core::CDataStore gaps;
    gaps.set_compress(true);
    gaps.set_scramble(true);
    for (const int32_t folder : {0, 3}) {
        gaps.set_folder("idx_%i", folder);
        // The lengths count the closing zero: 22 characters and 1 here, 3 and 1 for the tag.
        gaps.set_data("fid", "#ID#7/presets/Gap.qrvl", 23);
        gaps.set_data("tag", "Pad", 4);
    }
    gaps.set_folder("%s", "info");
    // In little-endian order this is 2147483647, the largest int32_t, against the two folders
    // written.
    const uint8_t hugeCount[4] = {0xff, 0xff, 0xff, 0x7f};
    gaps.set_data("num_files", hugeCount, sizeof hugeCount);
    void* form = nullptr;
    uint32_t length = 0;
    gaps.save_to_memory(&form, &length);
    seeds["preset-index"].emplace_back(static_cast<const uint8_t*>(form), static_cast<const uint8_t*>(form) + length);

    CQuorvel core(nullptr);
    CQuorvelPreset& presets = *core.getPresetHolder();
    presets.setTagList("Trance|Lead|Dark");
    presets.setArtist("mr. x");
    void* data = nullptr;
    int32_t size = 0;
    presets.writePresetData(&data, &size);
    std::vector<uint8_t> preset;
    // If nothing was written, the seed stays an empty input and no null pointer is read.
    if (data && size > 0)
        preset.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    seeds["preset-meta"] = {preset};
}

}  // namespace fuzz
