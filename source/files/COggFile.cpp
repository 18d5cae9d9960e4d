#include "source/files/COggFile.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "CORE/CFileDataStream.h"
#include "source/files/SampleErrors.h"
#include "source/files/StreamReading.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace Core {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

COggFile::COggFile(bool ownsBuffers) : channels(ownsBuffers) { buffers = channels.pair(); }

bool COggFile::loadFile(const char* path)
{
    // A file that does not open reports a size of -1, which the stream load turns into its error.
    CFileDataStream stream;
    if (path)
        (void)stream.open(path);
    return loadFromStream(&stream);
}

bool COggFile::loadFromStream(IStreamInterface* stream)
{
    channels.startLoad();
    numFrames = 0;
    const int32_t size = stream ? stream->size() : -1;
    if (size < 0) {
        setErrorText(kErrorStreamSize);
        return false;
    }
    std::unique_ptr<unsigned char, FreeDeleter> bytes(static_cast<unsigned char*>(std::malloc(size_t(size) + 10)));
    if (!bytes || readStreamFully(*stream, bytes.get(), size) < size) {
        setErrorText(kErrorCannotReadFile);
        return false;
    }

    int decodedChannels = 0;
    int decodedRate = 0;
    short* decoded = nullptr;
    const int frames = stb_vorbis_decode_memory(bytes.get(), size, &decodedChannels, &decodedRate, &decoded);
    const std::unique_ptr<short, FreeDeleter> samples(decoded);
    bytes.reset();
    if (frames <= 0 || !decoded || decodedChannels <= 0)
        return false;

    const int used = std::min(decodedChannels, 2);
    if (!channels.allocate(uint32_t(frames), used == 2)) {
        setErrorText(kErrorNotEnoughMemory);
        return false;
    }
    float* destination[2] = {channels.left(), channels.right()};
    for (size_t i = 0; i < size_t(frames); ++i) {
        for (int j = 0; j < used; ++j)
            destination[j][i] = float(samples.get()[i * size_t(decodedChannels) + size_t(j)]) / 32768.0f;
    }
    numFrames = uint32_t(frames);
    sampleRate = float(decodedRate);
    channelCount = used;
    bitsPerSample = 16;
    loopEnabled = false;
    loopStart = loopEnd = 0;
    return true;
}

}  // namespace Core
