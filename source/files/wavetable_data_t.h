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
    std::string message;  // the error of the last failed operation
    float gain;

    explicit wavetable_data_t(bool ownsBuffer = true) { init(ownsBuffer); }
    ~wavetable_data_t() { release(); }
    wavetable_data_t(const wavetable_data_t&) = delete;
    wavetable_data_t& operator=(const wavetable_data_t&) = delete;

    void init(bool owns);
    // Frees the samples when the record owns them and resets the table to 256 waves of 2048
    // samples an octave down; gain and ownership stay.
    void release();

    // The table layout a stored table is assumed to have before its own is read: 256 waves of
    // 2048 samples an octave down. Samples and gain stay.
    void setConversionDefaults();
    int32_t getNumSamples() const { return static_cast<int32_t>(numSamples); }
    float getGain() const { return gain; }

    // Reads a WAV or AIFF file and writes it as a ".table" file with its tune text. A source that
    // does not load writes nothing, so an existing table is never replaced by an empty one.
    bool convertAudioFile(const char* source, const char* destination);
};

// Reads a ".table" tune text ("transpose", "wavesize", "num_waves", "gain" in dB) from the stream
// (may be null).
void readWavetableTuneText(wavetable_data_t& record, Core::IStreamInterface* stream);
// Writes path + ".tune" with the record's transpose, wave size and number of waves.
void writeWavetableTuneText(const wavetable_data_t& record, const char* path);
// Reads the wavetable settings of a WAV file's information text ("transpose", "wavesize",
// "numwaves"); hasWavetableInfo tells whether any key was named.
void parseWavetableInfoText(wavetable_data_t& record, const char* text, int length);
