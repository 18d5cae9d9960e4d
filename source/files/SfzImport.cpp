/*
 * Loads the samples an SFZ file refers to and adds them as key zones to a CMultiSample. The
 * regions are first reduced to plain records; then each record is read, copied into a zone,
 * resampled if its rate is above 44,100 Hz, and measured. Zones gather in a local list and enter
 * the target after the last one has loaded, so an error in one region frees them all and leaves
 * the target's zones and key map as they were.
 */
#include "source/files/SfzImport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CORE/CFileDataStream.h"
#include "CORE/PathUtils.h"
#include "source/files/CAifFile.h"
#include "source/files/COggFile.h"
#include "source/files/CSFZFile.h"
#include "source/files/CWavFile.h"
#include "source/files/SampleZoneBuilding.h"

namespace {

constexpr const char* kUnsupportedSample = "Error, sfz-file contains unsupported sample format.\nPlease use .WAV format!";
constexpr const char* kNoSample = "Error, unsupported sfz-file format.\nNo sample for global, group or region defined";

// One usable region as the instrument gives it.
struct RegionRecord {
    std::string samplePath;
    int32_t lowKey = 0;
    int32_t highKey = 127;
    int32_t lowVelocity = 0;
    int32_t highVelocity = 127;
    int32_t rootKey = 63;
};

// The C library's decimal conversion, limited to 32 bits instead of overflowing.
int32_t toInt(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// An absent opcode arrives as empty text and leaves the record's default, such as 0 to 127 for the
// keys.
void applyValue(const std::string& text, int32_t& field)
{
    if (!text.empty())
        field = toInt(text);
}

std::vector<RegionRecord> collectRegions(const Core::CSFZFile& sfz)
{
    using Core::CSFZFile;
    std::vector<RegionRecord> records;
    for (int group = 0; group < sfz.getNumGroups(); ++group) {
        for (int region = 0; region < sfz.getNumRegions(group); ++region) {
            const auto value = [&](int opcode) -> const std::string& { return sfz.getRegionValue(opcode, group, region); };
            RegionRecord record;
            record.samplePath = value(CSFZFile::kSample);
            if (record.samplePath.empty())
                continue;
            applyValue(value(CSFZFile::kPitchKeyCenter), record.rootKey);
            applyValue(value(CSFZFile::kLoKey), record.lowKey);
            applyValue(value(CSFZFile::kHiKey), record.highKey);
            applyValue(value(CSFZFile::kLoVel), record.lowVelocity);
            applyValue(value(CSFZFile::kHiVel), record.highVelocity);
            // Read last because it overrides the three key values above: key=60 with lokey=48 and
            // hikey=72 gives the single key 60.
            if (!value(CSFZFile::kKey).empty())
                record.lowKey = record.highKey = record.rootKey = toInt(value(CSFZFile::kKey));
            // A negative key takes the region out, so hikey=-1 leaves no record.
            if (record.lowKey >= 0 && record.highKey >= 0 && record.rootKey >= 0)
                records.push_back(std::move(record));
        }
    }
    return records;
}

// The file extension alone picks the reader; null tells the caller that the format is unsupported,
// which ends the whole import.
std::unique_ptr<Core::IAudioSample> makeReader(const std::string& path)
{
    if (Core::has_extension(path.c_str(), "wav"))
        return std::make_unique<Core::CWavFile>(1);
    if (Core::has_extension(path.c_str(), "aif|aiff"))
        return std::make_unique<Core::CAifFile>(true);
    if (Core::has_extension(path.c_str(), "ogg"))
        return std::make_unique<Core::COggFile>(true);
    return nullptr;
}

// The zone of one region, or null with the result set.
sample_zone_t* loadRegionZone(CMultiSample& target, const RegionRecord& record, Core::CResult& result)
{
    std::unique_ptr<Core::IAudioSample> reader = makeReader(record.samplePath);
    if (!reader) {
        result = Core::CResult(1, 1, "%s", kUnsupportedSample);
        return nullptr;
    }
    Core::CFileDataStream stream;
    if (!stream.open(record.samplePath.c_str()) || !reader->loadFromStream(&stream)) {
        result = Core::CResult(1, 0, "cannot read sample %s", record.samplePath.c_str());
        return nullptr;
    }
    auto* zone = new sample_zone_t{};
    // The reader is destroyed on return, so the zone needs its own copies. On failure
    // copyReaderChannels has already freed its buffers, and just the zone itself is left to
    // delete.
    if (!copyReaderChannels(*zone, *reader, true)) {
        delete zone;
        result = Core::CResult(1, 0, "cannot read sample %s", record.samplePath.c_str());
        return nullptr;
    }
    zone->owner = &target;
    zone->rootKey = record.rootKey;
    zone->velocityLow = float(record.lowVelocity) / 127.0f;
    zone->velocityHigh = float(record.highVelocity) / 127.0f;
    zone->keyLow = record.lowKey;
    zone->keyHigh = record.highKey;
    (void)copyReaderLoop(*zone, *reader);
    // The loop is already in the zone, since resampling rescales it too: from 88,200 Hz, a loop
    // start of 1000 becomes 500. Slower material keeps its own rate.
    if (zone->sampleRate > 44100.0f)
        zone->resampleTo44100();
    // Measured as for single samples: the granular player takes the peak gain as a gain.
    measureZonePeak(*zone);
    return zone;
}

void releaseZones(std::vector<sample_zone_t*>& zones)
{
    for (sample_zone_t* zone : zones) {
        freeZoneChannels(*zone);
        delete zone;
    }
    zones.clear();
}

void mapZone(CMultiSample& target, sample_zone_t* zone)
{
    // Keys beyond the map are held to its ends; a low key above the high one, such as 70 to 60,
    // puts the zone on no key.
    const int low = std::clamp(zone->keyLow, 0, CMultiSample::kNumKeys - 1);
    const int high = std::clamp(zone->keyHigh, 0, CMultiSample::kNumKeys - 1);
    for (int key = low; key <= high; ++key)
        target.keyZones[key].push_back(zone);
}

}  // namespace

void importSfzFile(CMultiSample& target, Core::CResult* result, const char* sfzPath)
{
    Core::CResult outcome;
    Core::CSFZFile sfz(sfzPath);
    // An unreadable file simply has no groups.
    (void)sfz.load();
    std::vector<sample_zone_t*> loaded;
    for (const RegionRecord& record : collectRegions(sfz)) {
        sample_zone_t* zone = loadRegionZone(target, record, outcome);
        if (!zone) {
            releaseZones(loaded);
            if (result)
                *result = outcome;
            return;
        }
        loaded.push_back(zone);
    }
    // The list is empty when the file gave no groups, or when each region lacked a sample or had a
    // negative key.
    if (loaded.empty()) {
        if (result)
            *result = Core::CResult(1, 1, "%s", kNoSample);
        return;
    }
    for (sample_zone_t* zone : loaded) {
        // The index is the position the zone is about to take: with 3 zones already present, the
        // first new one gets 3. From here on the target holds the pointers.
        zone->index = int32_t(target.zones.size());
        target.zones.push_back(zone);
        mapZone(target, zone);
    }
    target.extendOutermostKeys();
    target.path = sfzPath ? sfzPath : "";
    target.isMultisample = false;
    target.gain = 1.0f;
    target.transpose = 0.0f;
    if (result)
        *result = Core::CResult();
}
