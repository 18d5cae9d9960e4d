/*
 * Builds the whole WAV image in memory, header, interleaved samples and extra bytes, and then
 * hands it to the file object in one call whose result is dropped. All checks on arguments and
 * size come before the buffer is allocated, so a refused call touches no file.
 */
#include "source/files/WavWriter.h"

#include <cstring>
#include <limits>
#include <vector>

#include "CORE/CFastFile.h"
#include "CORE/LittleEndian.h"
#include "source/files/ByteOrder.h"
#include "source/files/SampleConversions.h"

namespace Core {

namespace {

constexpr uint32_t kHeaderBytes = 44;

// Float to the header's unsigned word, truncated; out-of-range values are limited.
uint32_t truncateToWord(float value)
{
    // Written as a negated comparison so that NaN gives 0 as well.
    if (!(value > 0.0f))
        return 0;
    // The limit is 2 to the power of 32, which a float holds exactly; converting it or more to 32
    // bits would be undefined.
    if (value >= 4294967296.0f)
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(value);
}

}  // namespace

void writeWavStereo16(const char* path, float* const* channels, int32_t frames, float sampleRate,
                      const void* extraBytes, uint32_t extraByteCount)
{
    if (!path || frames <= 0 || !channels || !channels[0] || !channels[1])
        return;
    if (extraByteCount > 0 && !extraBytes)
        return;
    const uint64_t dataBytes = 4 * uint64_t(frames);
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44. With 100 frames and 10
    // extra bytes it is 446, and the file has 454 bytes.
    const uint64_t riffSize = 36 + dataBytes + extraByteCount;
    if (riffSize > std::numeric_limits<uint32_t>::max())
        return;

    std::vector<uint8_t> file(size_t(8 + riffSize));
    uint8_t* p = file.data();
    std::memcpy(p, "RIFF", 4);
    write_le32(p + 4, uint32_t(riffSize));
    std::memcpy(p + 8, "WAVEfmt ", 8);
    write_le32(p + 16, 16);
    write_u16le(p + 20, 1);
    write_u16le(p + 22, 2);
    write_le32(p + 24, truncateToWord(sampleRate));
    write_le32(p + 28, truncateToWord((sampleRate + sampleRate) * 2.0f));
    write_u16le(p + 32, 4);
    write_u16le(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    write_le32(p + 40, uint32_t(dataBytes));
    uint8_t* frame = p + kHeaderBytes;
    for (int32_t i = 0; i < frames; ++i, frame += 4) {
        write_u16le(frame, uint16_t(floatToSample16(channels[0][i])));
        write_u16le(frame + 2, uint16_t(floatToSample16(channels[1][i])));
    }
    // After the loop frame points just behind the last sample, where the extra bytes belong.
    if (extraByteCount > 0)
        std::memcpy(frame, extraBytes, extraByteCount);

    CFastFile out;
    (void)out.write_all_path(path, file.data(), file.size(), 0);
}

}  // namespace Core
