#pragma once

#include <cstdint>

#include "CORE/IStreamInterface.h"

// A one-pass WAV reader for the wavetable import: keeps the format chunk and the data chunk as
// two float channels, nothing else.
class CWavSample {
public:
    CWavSample() = default;
    virtual ~CWavSample();
    CWavSample(const CWavSample&) = delete;
    CWavSample& operator=(const CWavSample&) = delete;

    // 1 when the chunk walk ended normally (the message may still tell of a cut-off end), 0 on a
    // fatal problem; the message says what happened.
    virtual int loadFromStream(Core::IStreamInterface* stream);

    const char* getMessage() const { return message; }
    // Null until a data chunk was converted.
    const float* getLeft() const { return channels[0]; }
    const float* getRight() const { return channels[1]; }
    uint32_t getFrameCount() const { return frameCount; }
    int getBitsPerSample() const { return bitsPerSample; }
    // The 8-byte chunk header and the payload; null until read.
    const uint8_t* getFormatChunk() const { return formatChunk; }

private:
    enum class Step { kContinue, kDone, kFailed };

    Step readFormatChunk(Core::IStreamInterface& stream, const uint8_t* header, uint32_t size);
    Step readDataChunk(Core::IStreamInterface& stream, uint32_t size);
    // Reads size bytes and drops them; false on a short read.
    static bool discard(Core::IStreamInterface& stream, uint32_t size);
    // Null on success, else the message.
    const char* convert(const uint8_t* data, uint32_t size);
    void freeChannels();

    uint8_t* formatChunk = nullptr;
    const char* message = nullptr;
    float* channels[2] = {nullptr, nullptr};
    int bitsPerSample = 0;
    uint32_t frameCount = 0;
};
