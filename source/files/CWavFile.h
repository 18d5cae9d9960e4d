#pragma once

#include <cstdint>
#include <vector>

#include "source/files/CSampleChannels.h"
#include "source/files/IAudioSample.h"

namespace Core {

// A RIFF/WAVE sound file read into two float channels: integer PCM of 8 to 32 bits, 32-bit
// floats and the system's own compressed form (format tag "wp"), with the first "smpl" loop and
// the raw "bext" bytes, in which the product's own files keep a settings text.
class CWavFile : public IAudioSample {
public:
    // Non-zero: the channel buffers die with the object; zero: the caller takes them and frees
    // them with freeChannelPair.
    explicit CWavFile(int ownsBuffers);
    ~CWavFile() override = default;

    bool loadFile(const char* path) override;
    // Walks the chunks from the stream's current position.
    bool loadFromStream(IStreamInterface* stream) override;

    // The kept "bext" bytes and their count; null and 0 when the file had none.
    const uint8_t* getBextChunk(uint32_t* byteCount) const;

private:
    // The chunk handlers give false when the load fails; consumed counts the payload bytes taken.
    bool readFormatChunk(IStreamInterface& stream, const uint8_t* header, uint32_t size);
    bool readDataChunk(IStreamInterface& stream, uint32_t size);
    bool readSamplerChunk(IStreamInterface& stream, uint32_t size);
    uint64_t readBextChunk(IStreamInterface& stream, uint32_t size);

    // Null on success, else the error text.
    const char* convertDataChunk(const std::vector<uint8_t>& payload);
    const char* convertCompressed(const std::vector<uint8_t>& payload);
    const char* convertInterleaved(const std::vector<uint8_t>& payload);

    // The "fmt " chunk as read: its 8-byte header, then the whole payload.
    std::vector<uint8_t> formatChunk;
    CSampleChannels channels;
    std::vector<uint8_t> bextBytes;
    bool dataConverted = false;
};

}  // namespace Core
