#pragma once

#include <cstdint>
#include <vector>

#include "source/files/CSampleChannels.h"
#include "source/files/IAudioSample.h"

namespace Core {

// An AIFF or AIFF-C sound file read into two float channels: big-endian integers of 8 to 32
// bits, and in AIFF-C 32-bit floats ("fl32") or little-endian integers ("sowt"). AIFF files
// carry no loop here.
class CAifFile : public IAudioSample {
public:
    // One chunk of the last load: its id and the data bytes that the file delivered.
    struct Chunk {
        char id[4];
        std::vector<uint8_t> data;
    };

    explicit CAifFile(bool ownsBuffers);
    ~CAifFile() override = default;

    bool loadFile(const char* path) override;
    // Parses from position 0.
    bool loadFromStream(IStreamInterface* stream) override;
    // From the COMM chunk; -1 before one was read.
    float getSampleRate() override;
    int getBitsPerSample() override;
    int getChannelCount() override;

    // The 80-bit extended float of a COMM chunk; exponents 0 and 32767 give 0.
    static double decodeExtendedRate(const uint8_t* bytes);

private:
    // The COMM fields, converted from big-endian.
    struct CommonChunk {
        int16_t channels;
        uint32_t frames;
        int16_t sampleSize;
        double sampleRate;
    };
    // How the sample data is stored.
    enum class Encoding { kBigEndian, kLittleEndian, kFloat };

    bool parseChunks(IStreamInterface& stream);
    bool readChunk(IStreamInterface& stream, const uint8_t* header, int64_t& remaining);
    const Chunk* findChunk(const char* id) const;
    // Null on success, else the error text.
    const char* convertSamples(const Chunk& sound, Encoding encoding);

    CSampleChannels channels;
    std::vector<Chunk> chunks;
    bool hasCommon = false;
    CommonChunk common{};
};

}  // namespace Core
