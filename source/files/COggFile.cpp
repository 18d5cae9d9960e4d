/*
 * Turns a whole Ogg Vorbis stream into float channels and the format fields of the sample
 * interface. Loading by path opens a file stream and hands it to the stream load, which reads the
 * bytes, decodes them to interleaved samples and copies at most two channels into the buffers of
 * its CSampleChannels. The frame count is cleared first and set again after the copy, so a failed
 * load leaves it at 0.
 */
#include "source/files/COggFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CORE/CFileDataStream.h"
#include "source/files/OggVorbisDecoder.h"
#include "source/files/SampleErrors.h"
#include "source/files/StreamReading.h"

namespace Core {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

}  // namespace

// The pointer goes to the pair inside the member, so it stays right when a later load replaces the
// buffers.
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

    DecodedVorbis decoded;
    const bool opened = decodeOggVorbis(bytes.get(), size, decoded);
    bytes.reset();
    if (!opened || decoded.frames == 0 || decoded.channels <= 0 || decoded.frames > UINT32_MAX)
        return false;

    const uint32_t frames = uint32_t(decoded.frames);
    const size_t stride = size_t(decoded.channels);
    const int used = std::min(decoded.channels, 2);
    if (!channels.allocate(frames, used == 2)) {
        setErrorText(kErrorNotEnoughMemory);
        return false;
    }
    float* destination[2] = {channels.left(), channels.right()};
    // A frame's samples lie side by side: with 6 channels, the right sample of frame 2 is at 2 * 6
    // + 1 = 13. Dividing by 32768 maps -32768 to -1.0 and keeps 32767 just below 1.0.
    for (size_t i = 0; i < frames; ++i) {
        for (int j = 0; j < used; ++j)
            destination[j][i] = float(decoded.samples[i * stride + size_t(j)]) / 32768.0f;
    }
    numFrames = frames;
    sampleRate = float(decoded.sampleRate);
    channelCount = used;
    bitsPerSample = 16;
    loopEnabled = false;
    loopStart = loopEnd = 0;
    return true;
}

}  // namespace Core
