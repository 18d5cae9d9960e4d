#pragma once

#include <cstdint>
#include <string>

// A ".wt" wavetable in memory, with the settings of its ".tune" side text.
struct sample_tune_t {
    char magic[4];
    uint32_t version;
    double transpose;
    uint32_t reserved;
    uint32_t start;
    uint32_t numSamples;
    uint32_t length;
    int32_t subShift;
    float gainDb;
    bool gainApplied;
    float* data;
    std::string path;
    std::string name;

    sample_tune_t() { init(); }
    ~sample_tune_t() { release(); }
    sample_tune_t(const sample_tune_t&) = delete;
    sample_tune_t& operator=(const sample_tune_t&) = delete;

    // The empty state (owns nothing afterwards; call release first when it holds data).
    void init();
    // Frees the samples and forgets the path and name.
    void release();

    // The left channel of a WAV file; the transpose is the number after the first '_' of the
    // file title. Nothing changes when the file holds no audio. The record must hold no data.
    void loadWavFile(const char* filePath);
    // A copy of n samples, all of them used, an octave down. The record must hold no data.
    void assign(const float* samples, int n);

    // Writes path + ".tune" (a content reference resolved first); nothing for an unresolved one.
    void writeTuneFile();
    // Reads the tune text (from the factory package when fromPackage is true) and applies the
    // gain to the samples once.
    void loadTuneFile(bool fromPackage);
};
