/*
 * Turns a guitar sample set and its chord map into zones that are looked up by chord name.
 * loadChordPack opens both streams, reads them into one temporary set and passes it to
 * buildFromChordSet, which makes a zone per item and fills the tempo, beat and chord texts. The
 * zones point at the set's 16-bit data instead of copying it, and some share another zone's data,
 * which the destructor has to respect. findChord and chordNameFromFileName both work with
 * lower-case names.
 */
#include "source/files/CMultisample_ChordPack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CORE/PathUtils.h"
#include "CORE/StringUtils.h"
#include "source/files/ContentResolver.h"
#include "source/files/IContentResolver.h"
#include "source/files/GuitarSampleSetReaders.h"
#include "source/files/guitar_sample_set_t.h"

namespace {

// Sharps must come before naturals: matchesAtEnd accepts "c" in "c#7" because a '#' follows, so
// with "c" first the sharp would be lost.
constexpr const char* kChordRoots[] = {"c#", "d#", "f#", "g#", "a#", "c", "d", "e", "f", "g", "a", "b"};
// The empty suffix must stay last, or "c#min" would already match as plain "c#".
constexpr const char* kChordSuffixes[] = {"maj", "min", "5th", ""};

sample_zone_t* makeChordZone(CMultiSample* owner, const guitar_sample_t& item) {
    auto* zone = new sample_zone_t{};
    zone->owner = owner;
    copyBounded(zone->chordName, sizeof(zone->chordName), item.chordName);
    copyBounded(zone->fileName, sizeof(zone->fileName), item.sampleName);
    // Decibels to a linear factor: -6 dB gives 10 to the power -0.3, about 0.5.
    zone->chordGain = static_cast<float>(std::pow(10.0, static_cast<double>(item.dbGain) * 0.05));
    zone->numFrames = item.numSamples;
    zone->sampleRate = item.sampleRate;
    zone->left16 = item.left;
    zone->right16 = item.right;
    // A negative use count marks data that belongs to another zone.
    zone->notOwned = item.useCount < 0 ? 1 : 0;
    return zone;
}

// "%i" of the value truncated toward zero; values outside the int range are held to it.
void formatWhole(char* field, size_t size, double value) {
    // Casting NaN or an out-of-range double to int is undefined, so both are dealt with before the
    // cast.
    const double whole = std::isnan(value) ? 0.0 : std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX));
    std::snprintf(field, size, "%i", static_cast<int>(whole));
}

bool matchesAtEnd(const std::string& searched, const std::string& candidate) {
    const size_t at = searched.find(candidate);
    if (at == std::string::npos) {
        return false;
    }
    const std::string rest = searched.substr(at);
    // A natural chord has to end the text, so "c7" matches nothing, while a sharp may be followed
    // by anything. Only the candidate's first occurrence is tested.
    return !rest.empty() && (rest == candidate || rest.size() <= 1 || rest[1] == '#');
}

}  // namespace

CMultisample_ChordPack::~CMultisample_ChordPack() {
    chordMapPath.clear();
    // Zones that share an earlier chord's data are this pack's own records: the base leaves
    // them and their data alone, so the records are freed here and the data stays with the
    // owning zone.
    auto shared = std::stable_partition(zones.begin(), zones.end(), [](const sample_zone_t* zone) { return zone->notOwned == 0; });
    for (auto zone = shared; zone != zones.end(); ++zone) {
        delete *zone;
    }
    // The base destructor runs next and must not meet pointers to the records just deleted.
    zones.erase(shared, zones.end());
}

sample_zone_t* CMultisample_ChordPack::getZone(int, float, float) {
    if (!zones.empty()) {
        return zones.front();
    }
    return findChord("cmaj");
}

void CMultisample_ChordPack::loadChordPack(Core::CResult& result, const char* setPath) {
    const std::string set = setPath != nullptr ? setPath : "";
    const IContentResolver& manager = ContentResolver::get();
    std::unique_ptr<Core::IStreamInterface> setStream(manager.openContentStream(set.c_str()));
    chordMapPath = set + ".map";
    std::unique_ptr<Core::IStreamInterface> mapStream(manager.openContentStream(chordMapPath.c_str()));
    if (!setStream) {
        result = Core::CResult(1, 0, "Error while creating file stream. File not found?");
        return;
    }
    if (!mapStream) {
        result = Core::CResult(1, 0, "Error while creating file stream for chord-map. File not found?");
        return;
    }
    guitar_sample_set_t samples;
    samples.init(0);
    readGuitarSampleSet(samples, result, setStream.get());
    if (result.code != 0) {
        return;
    }
    // Works on the set filled above, so the two reads cannot be swapped.
    readChordSetFile(samples, result, mapStream.get());
    if (result.code != 0) {
        return;
    }
    // The zones take their sample pointers here, so this has to precede the release of the set.
    buildFromChordSet(result, samples, set.c_str());
    samples.release();
}

void CMultisample_ChordPack::buildFromChordSet(Core::CResult& result, const guitar_sample_set_t& set, const char* setPath) {
    for (const guitar_sample_t& item : set.items) {
        zones.push_back(makeChordZone(this, item));
    }
    tempo = set.getBpm();
    copyBounded(chordSetType, sizeof(chordSetType), set.typeText);
    copyBounded(chordSetChords, sizeof(chordSetChords), set.chordsText);
    // The small addition keeps a tempo just under a whole number from being cut down: 119.99
    // becomes 120.01 and shows as "120", not "119".
    formatWhole(tempoText, sizeof(tempoText), static_cast<double>(tempo) + 0.02);
    beats = set.getBeatCount();
    std::snprintf(beatsText, sizeof(beatsText), "%i", beats);
    path = setPath != nullptr ? setPath : "";
    result = Core::CResult::ok_result;
}

sample_zone_t* CMultisample_ChordPack::findChord(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    const std::string wanted = Core::to_lower_copy(name);
    for (sample_zone_t* zone : zones) {
        // Only the wanted name is lowered, so a zone whose stored name has capitals is never
        // found. Among equal names the first zone wins.
        if (wanted == zone->chordName) {
            return zone;
        }
    }
    // Ends the recursion: the root passed on below has at most two characters. A missing "c#"
    // therefore gives null and does not fall back to "c".
    if (wanted.size() < 3) {
        return nullptr;
    }
    std::string root(1, wanted[0]);
    if (wanted[1] == '#') {
        root += '#';
    }
    return findChord(root.c_str());
}

std::string chordNameFromFileName(std::string fileName) {
    const std::string title = Core::get_file_title_str(fileName.c_str());
    const size_t space = title.rfind(' ');
    std::string searched;
    if (space != std::string::npos) {
        searched = title.substr(space);
    } else {
        // Five characters are enough for the longest candidates, such as "c#maj".
        searched = title.size() <= 5 ? title : title.substr(title.size() - 5);
    }
    searched = Core::to_lower_copy(searched);
    for (const char* root : kChordRoots) {
        for (const char* suffix : kChordSuffixes) {
            const std::string candidate = std::string(root) + suffix;
            if (matchesAtEnd(searched, candidate)) {
                return candidate;
            }
        }
    }
    return {};
}
