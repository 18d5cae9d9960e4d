/*
 * Builds in-memory inputs for the guitar chord-pack readers. guitarSetBytes writes a list of
 * samples into a compressed store and returns its bytes, and chordMapText writes the XML text that
 * ties chords to the sample files by name. GuitarSetOptions bends single entries of the store, so
 * a test can malform one of them while the rest stays valid.
 */
#pragma once

// Builders of guitar sample sets and chord maps for the chord-pack tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CORE/CDataStore.h"
#include "FilesTestSupport.h"

namespace filestest {

struct GuitarSample {
    std::string name;
    // Stored as given and not checked against left and right, so a test can claim more frames than
    // it supplies.
    uint32_t numSamples;
    float sampleRate = 44100.0f;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
};

// A sample whose channels count up from base (left) and down from -base (right).
inline GuitarSample countingSample(const std::string& name, uint32_t frames, int16_t base) {
    GuitarSample sample{name, frames, 44100.0f, {}, {}};
    for (uint32_t i = 0; i < frames; ++i) {
        // The offset stays within 0 to 999, so a base from 0 to 31768 fits 16 bits on both
        // channels. Frame 99 of base 1000 gives 1099 here and -1099 on the right.
        sample.left.push_back(static_cast<int16_t>(base + static_cast<int16_t>(i % 1000)));
        sample.right.push_back(static_cast<int16_t>(-base - static_cast<int16_t>(i % 1000)));
    }
    return sample;
}

struct GuitarSetOptions {
    bool withType = true;
    int itemCountBytes = 4;
    int32_t itemCount = -100;  // -100: the number of samples
    bool withBpm = true;
    float bpm = 120.0f;
};

inline Bytes guitarSetBytes(const std::vector<GuitarSample>& samples, const GuitarSetOptions& options = {}) {
    Core::CDataStore store(Core::CDataStore::kFlagCompress);
    store.set_folder("%s", "");
    if (options.withType) {
        store.set_text("type", "guitar");
    }
    // -100 itself can't be stored as a count, but other negative values such as -3 pass through
    // unchanged.
    const int32_t count = options.itemCount == -100 ? static_cast<int32_t>(samples.size()) : options.itemCount;
    store.set_data("item_count", &count, static_cast<uint32_t>(options.itemCountBytes));
    if (options.withBpm) {
        store.set_data("bpm", &options.bpm, 4);
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        const GuitarSample& sample = samples[i];
        store.set_folder("guitar-%i", static_cast<int>(i));
        // The extra byte stores the terminating null with the name.
        store.set_data("sample_name", sample.name.c_str(), static_cast<uint32_t>(sample.name.size() + 1));
        store.set_data("num_samples", &sample.numSamples, 4);
        store.set_data("sample_rate", &sample.sampleRate, 4);
        // An empty channel leaves its entry out of the store instead of writing one of zero bytes.
        if (!sample.left.empty()) {
            store.set_data("left", sample.left.data(), static_cast<uint32_t>(sample.left.size() * 2));
        }
        if (!sample.right.empty()) {
            store.set_data("right", sample.right.data(), static_cast<uint32_t>(sample.right.size() * 2));
        }
    }
    return storeBytes(store);
}

struct Chord {
    std::string key;
    std::string file;
    std::string dbGain;  // empty: no attribute
};

// The texts go in unescaped, so they must not contain quotes or other XML markup characters,
// except for info, which is a whole element.
inline std::string chordMapText(const std::vector<Chord>& chords, const std::string& info) {
    std::string text = "<?xml version=\"1.0\" ?>\n" + info + "\n<chords>\n";
    for (const Chord& chord : chords) {
        text += "  <chord key=\"" + chord.key + "\" file=\"" + chord.file + "\"";
        if (!chord.dbGain.empty()) {
            text += " db_gain=\"" + chord.dbGain + "\"";
        }
        text += " />\n";
    }
    return text + "</chords>\n";
}

}  // namespace filestest
