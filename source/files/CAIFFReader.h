#pragma once

#include <cstdint>

#include "CORE/IStreamInterface.h"
#include "source/files/ImpulseChunkList.h"

// Reads an impulse response from an ".aif"/".aiff" file: AIFF, or AIFF-C holding 32-bit floats
// ("fl32"). Two float channels; a one-channel file gives equal channels. Meant for the
// convolution effect's loader, which owns what readSamples hands out.
class CAIFFReader {
public:
    static constexpr int kErrorFileMissing = 100;
    static constexpr int kErrorCannotOpen = 101;
    static constexpr int kErrorUnsupported = 102;  // compression, or a chunk without memory

    CAIFFReader() = default;
    ~CAIFFReader() = default;
    CAIFFReader(const CAIFFReader&) = delete;
    CAIFFReader& operator=(const CAIFFReader&) = delete;

    bool load(const char* path);
    // True for a FORM of type AIFF, or AIFC with "fl32", that holds a COMM and an SSND chunk.
    bool parse(Core::IStreamInterface& stream);
    // The COMM rate; -1 without COMM.
    float getSampleRate() const;
    // New arrays (array new, the caller deletes them) of one value per frame into channels[0]
    // and channels[1]; nothing is touched without COMM or SSND.
    void readSamples(float* channels[2], uint32_t* frameCount) const;

    int getErrorCode() const { return errorCode; }

    // The 80-bit extended number: mantissa x 2^(exponent - 16383 - 63), signed; exponents 0 and
    // 0x7FFF give 0.
    static double decodeExtended(const uint8_t bytes[10]);

private:
    // The COMM fields in native order.
    struct CommonFields {
        int16_t channels;
        uint32_t frames;
        int16_t sampleSize;
        double rate;
    };

    Core::ImpulseChunkList chunks;
    int errorCode = 0;
    uint8_t header[12] = {};
    bool hasCommon = false;
    CommonFields common{};
    const Core::ImpulseChunk* soundChunk = nullptr;
};
