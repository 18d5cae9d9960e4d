#pragma once

#include <cstdint>
#include <string>

#include "CORE/IStreamInterface.h"

// A ".table" wavetable in memory: samples cut into waves, with transpose and gain.
struct wavetable_data_t {
    bool ownsBuffer;
    bool hasWavetableInfo;
    float* data;
    uint32_t numSamples;
    uint32_t waveSize;
    uint32_t numWaves;
    int32_t transpose;
    float gain;
    std::string message;

    explicit wavetable_data_t(bool ownsBuffer = true) { init(ownsBuffer); }
    ~wavetable_data_t() { release(); }
    wavetable_data_t(const wavetable_data_t&) = delete;
    wavetable_data_t& operator=(const wavetable_data_t&) = delete;

    void init(bool owns);
    // Frees the samples when the record owns them.
    void release();
};

// Reads a ".table" tune text ("transpose", "wavesize", "num_waves", "gain" in dB) from the stream
// (may be null).
void readWavetableTuneText(wavetable_data_t& record, Core::IStreamInterface* stream);
// Writes path + ".tune" with the record's transpose, wave size and number of waves.
void writeWavetableTuneText(const wavetable_data_t& record, const char* path);
// Reads the wavetable settings of a WAV file's information text ("transpose", "wavesize",
// "numwaves"); hasWavetableInfo tells whether any key was named.
void parseWavetableInfoText(wavetable_data_t& record, const char* text, int length);
