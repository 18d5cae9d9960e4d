/*
 * Reads an impulse response in two steps. Parsing walks the chunks of a FORM into a list, checks
 * COMM and SSND and keeps the decoded COMM fields plus a pointer to the sound chunk; readSamples
 * later converts that chunk into two new float arrays. The pointer refers into the chunk list, so
 * the two are reset together, and both stay empty of results until a parse has gone through to its
 * end.
 */
#include "source/files/CAIFFReader.h"

#include <algorithm>
#include <cmath>

#include "CORE/CFileDataStream.h"
#include "CORE/FileSystem.h"
#include "source/files/ByteOrder.h"
#include "source/files/InterleavedFrames.h"
#include "source/files/StreamReading.h"

namespace {

constexpr size_t kCommonBytes = 18;
constexpr size_t kCommonBytesCompressed = 22;
constexpr size_t kSoundHeaderBytes = 8;

bool isAifc(const uint8_t* header) { return Core::is_four_cc(header + 8, "AIFC"); }

// Whole bytes that one stored sample takes: 20 bits sit in 3 bytes, and unlisted sizes round up,
// so 12 bits give 19 / 8 = 2. Zero and negative sizes give 1.
uint32_t bytesPerSample(int sampleSize)
{
    switch (sampleSize) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 20:
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return uint32_t(std::max(1, (sampleSize + 7) / 8));
    }
}

}  // namespace

bool CAIFFReader::load(const char* path)
{
    chunks.clear();
    hasCommon = false;
    soundChunk = nullptr;
    if (!path || !Core::file_exists(path)) {
        errorCode = kErrorFileMissing;
        return false;
    }
    Core::CFileDataStream stream;
    if (!stream.open(path)) {
        errorCode = kErrorCannotOpen;
        return false;
    }
    return parse(stream);
}

bool CAIFFReader::parse(Core::IStreamInterface& stream)
{
    chunks.clear();
    hasCommon = false;
    soundChunk = nullptr;
    if (stream.seek(0, 0) < 0 || Core::readStreamFully(stream, header, 12) < 12 || !Core::is_four_cc(header, "FORM") ||
        !(Core::is_four_cc(header + 8, "AIFF") || isAifc(header)))
        return false;

    // The FORM size includes the type word, which the 12 header bytes already took, hence the 4
    // less.
    int64_t remaining = int64_t(Core::read_u32be(header + 4)) - 4;
    while (!stream.at_end()) {
        uint8_t chunkHeader[8];
        if (Core::readStreamFully(stream, chunkHeader, 8) < 8)
            break;
        remaining -= 8;
        const uint32_t size = Core::read_u32be(chunkHeader + 4);
        // A chunk of size 0 or with the top bit set is passed over by its 8 header bytes alone.
        if (size != 0 && (size & 0x80000000u) == 0) {
            // A failed chunk sets the error code but does not end the walk.
            if (!chunks.readChunk(stream, chunkHeader, size))
                errorCode = kErrorUnsupported;
            remaining -= size;
            // Odd chunks are followed by a pad byte that their size leaves out: 5 bytes take 6 in
            // the file.
            if (size & 1) {
                Core::skipChunkPad(stream, size);
                remaining -= 1;
            }
        }
        if (remaining <= 0)
            break;
    }

    const Core::ImpulseChunk* comm = chunks.find("COMM");
    const Core::ImpulseChunk* sound = chunks.find("SSND");
    // Chunks too short for their fields count as missing.
    if (!comm || comm->payload.size() < kCommonBytes || !sound || sound->payload.size() < kSoundHeaderBytes)
        return false;
    if (isAifc(header) &&
        (comm->payload.size() < kCommonBytesCompressed || !Core::is_four_cc(comm->payload.data() + kCommonBytes, "fl32"))) {
        errorCode = kErrorUnsupported;
        return false;
    }
    const uint8_t* p = comm->payload.data();
    common = {Core::read_s16be(p), Core::read_u32be(p + 2), Core::read_s16be(p + 6), decodeExtended(p + 8)};
    hasCommon = true;
    soundChunk = sound;
    return true;
}

double CAIFFReader::decodeExtended(const uint8_t bytes[10])
{
    const int exponent = Core::read_u16be(bytes) & 0x7FFF;
    if (exponent == 0 || exponent == 0x7FFF)
        return 0.0;
    const uint64_t mantissa = (uint64_t(Core::read_u32be(bytes + 2)) << 32) | Core::read_u32be(bytes + 6);
    // For 44100 the exponent is 16398 and the mantissa 44100 x 2^48; the scale is 2^(16398 - 16383
    // - 63) = 2^-48, which gives 44100 back.
    const double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (bytes[0] & 0x80) ? -value : value;
}

float CAIFFReader::getSampleRate() const { return hasCommon ? float(common.rate) : -1.0f; }

void CAIFFReader::readSamples(float* channels[2], uint32_t* frameCount) const
{
    if (!hasCommon || !soundChunk)
        return;
    // 32-bit samples are floats only in "fl32" files; in plain AIFF they are integers.
    const Core::SampleFormat format = Core::aiffSampleFormat(common.sampleSize, common.channels, isAifc(header), false);
    // A negative channel count becomes 0, and a stride of 0 then yields no frames instead of a
    // division by zero.
    const uint64_t stride = uint64_t(bytesPerSample(common.sampleSize)) * uint64_t(std::max<int>(common.channels, 0));
    // Frames are counted from what the SSND chunk really holds; the offset field is not applied.
    const uint64_t held = stride > 0 ? (soundChunk->payload.size() - kSoundHeaderBytes) / stride : 0;
    // With 16-bit stereo and 4000 sample bytes, 1000 frames are held, so a COMM count of 1200 is
    // cut to 1000.
    const uint32_t frames = uint32_t(std::min<uint64_t>(common.frames, held));
    // The arrays start zeroed. With 0 frames they are still allocated, so the caller has to delete
    // them in that case too.
    float* left = new float[frames]();
    float* right = new float[frames]();
    Core::convertFrames(format, soundChunk->payload.data() + kSoundHeaderBytes, size_t(stride), frames, left, right);
    channels[0] = left;
    channels[1] = right;
    *frameCount = frames;
}
