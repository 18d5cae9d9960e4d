#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CORE/IStreamInterface.h"
#include "source/files/ImpulseChunkList.h"

// Reads an impulse response from a ".wav" file: the whole chunk list, the rate and two float
// channels; a one-channel file gives equal channels. Meant for the convolution effect's loader,
// which owns what readSamples hands out.
class CWAVReader {
public:
    // A LIST/INFO entry: its four-character id and its text.
    struct InfoEntry {
        char id[4];
        std::string text;
    };

    static constexpr int kErrorFileMissing = 100;
    static constexpr int kErrorCannotOpen = 101;

    CWAVReader() = default;
    ~CWAVReader() = default;
    CWAVReader(const CWAVReader&) = delete;
    CWAVReader& operator=(const CWAVReader&) = delete;

    // True when the file is RIFF/WAVE with a usable "fmt " chunk and a "data" chunk.
    bool load(const char* path);
    void parse(Core::IStreamInterface& stream);
    // Samples per second from the fmt chunk; -1 without one.
    float getSampleRate() const;
    // New arrays (array new, the caller deletes them) of one value per frame into channels[0]
    // and channels[1]; nothing is touched without a usable fmt chunk or without data.
    void readSamples(float* channels[2], uint32_t* frameCount) const;

    int getErrorCode() const { return errorCode; }
    const std::string& getErrorText() const { return errorText; }
    const std::vector<InfoEntry>& getInfoList() const { return infoList; }

private:
    void readInfoList();
    bool hasUsableFormat() const;

    Core::ImpulseChunkList chunks;
    int errorCode = 0;
    const Core::ImpulseChunk* formatChunk = nullptr;
    const Core::ImpulseChunk* dataChunk = nullptr;
    std::vector<InfoEntry> infoList;
    std::string errorText;
};
