#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One recorded guitar sample of a chord pack: 16-bit stereo data under its file name. Each
// channel points 32 samples into a zeroed buffer of numSamples + 64 samples.
struct guitar_sample_t {
    uint32_t numSamples;
    float sampleRate;
    char sampleName[128];
    char chordName[32];
    float dbGain;
    int16_t* left;
    int16_t* right;
    int32_t useCount;  // after the chord step: 1 owns the buffers, -1 shares an earlier item's
};

// One chord of a chord set file.
struct chord_entry_t {
    std::string key;
    std::string file;
    float dbGain;
};

// The samples of a guitar sample set, and after its chord set file one item per chord.
struct guitar_sample_set_t {
    std::vector<guitar_sample_t> items;
    int ownsSampleData;  // non-zero: release frees the items' buffers
    float bpm;
    std::string chordsText;
    std::string typeText;

    guitar_sample_set_t() { init(0); }
    ~guitar_sample_set_t() { release(); }
    guitar_sample_set_t(const guitar_sample_set_t&) = delete;
    guitar_sample_set_t& operator=(const guitar_sample_set_t&) = delete;

    void init(int ownsData);
    // Frees the items (each shared buffer once, and only when the set owns them) and the texts.
    void release();

    // One item per chord whose file names a sample (A-Z folded), in the chords' order; samples
    // that no chord names are freed.
    void applyChordList(const std::vector<chord_entry_t>& chords);

    int getItemCount() const { return static_cast<int>(items.size()); }
    guitar_sample_t* getItem(int index);
    float getBpm() const { return bpm; }
    // Whole beats in the first item; 0 without items or without a usable tempo.
    int getBeatCount() const;
};

// A zeroed 16-bit channel of n samples with 32 spare samples on each side, freed with
// freePaddedBuffer (n, 2); null when it cannot be had.
int16_t* allocPaddedInt16Buffer(uint32_t n);

// Copies text into a fixed field of the given size, cut to size - 1 bytes and terminated.
void copyBounded(char* field, size_t size, const std::string& text);
