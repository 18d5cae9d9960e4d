/*
 * Turns an AIFF or AIFF-C file into two float channels. Loading by path and by stream meet in
 * parseChunks, which first gathers the chunks in memory, then looks up COMM and SSND and has
 * convertSamples fill the channels. The getters answer from COMM as soon as it is decoded, even if
 * the sound data then fails, while the plain format fields are set only after a successful
 * conversion. Failed loads return false with an error text set.
 */
#include "source/files/CAifFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "CORE/CFileDataStream.h"
#include "CORE/FileSystem.h"
#include "source/files/ByteOrder.h"
#include "source/files/InterleavedFrames.h"
#include "source/files/SampleErrors.h"
#include "source/files/StreamReading.h"

namespace Core {

namespace {

constexpr size_t kCommonBytes = 18;
constexpr size_t kCommonBytesCompressed = 22;
constexpr size_t kSoundHeaderBytes = 8;

}  // namespace

CAifFile::CAifFile(bool ownsBuffers) : channels(ownsBuffers) { buffers = channels.pair(); }

bool CAifFile::loadFile(const char* path)
{
    // Cleared before the path is checked, so after a missing file the getters give -1 and not the
    // values of an earlier load.
    chunks.clear();
    hasCommon = false;
    if (!path || !file_exists(path)) {
        setErrorText(kErrorFileNotFound);
        return false;
    }
    CFileDataStream stream;
    if (!stream.open(path)) {
        setErrorText(kErrorCannotOpenFile);
        return false;
    }
    return parseChunks(stream);
}

bool CAifFile::loadFromStream(IStreamInterface* stream)
{
    // A null stream is refused before parseChunks runs, so the results of an earlier load stay in
    // place.
    if (!stream) {
        setErrorText(kErrorFormatNotSupported);
        return false;
    }
    return parseChunks(*stream);
}

float CAifFile::getSampleRate() { return hasCommon ? float(common.sampleRate) : -1.0f; }

int CAifFile::getBitsPerSample() { return hasCommon ? common.sampleSize : -1; }

int CAifFile::getChannelCount() { return hasCommon ? common.channels : -1; }

// Rebuilds the number as (1 + fraction) x 2^(exponent - 16383). For 48000 the exponent is 16398
// and the fraction 0.46484375, so 1.46484375 x 2^15 = 48000.
double CAifFile::decodeExtendedRate(const uint8_t* bytes)
{
    const int exponent = read_u16be(bytes) & 0x7FFF;
    if (exponent == 0 || exponent == 0x7FFF)
        return 0.0;
    // The integer bit is taken as 1 whatever it holds.
    const uint64_t mantissa = (uint64_t(read_u32be(bytes + 2)) << 32) | read_u32be(bytes + 6);
    const double fraction = std::ldexp(double(mantissa & 0x7FFFFFFFFFFFFFFFull), -63);
    const double rate = std::ldexp(1.0 + fraction, exponent - 16383);
    return (bytes[0] & 0x80) ? -rate : rate;
}

bool CAifFile::parseChunks(IStreamInterface& stream)
{
    chunks.clear();
    hasCommon = false;
    numFrames = 0;
    channelCount = bitsPerSample = 0;
    loopEnabled = false;
    loopStart = loopEnd = 0;
    channels.startLoad();

    uint8_t form[12] = {};
    // A failed seek counts as 0 bytes read and so ends in the format error below; the zeroed
    // buffer keeps the id comparisons defined in that case.
    const int32_t formBytes = stream.seek(0, 0) < 0 ? 0 : readStreamFully(stream, form, 12);
    const bool isAifc = is_four_cc(form + 8, "AIFC");
    if (formBytes < 12 || !is_four_cc(form, "FORM") || !(is_four_cc(form + 8, "AIFF") || isAifc)) {
        setErrorText(kErrorFormatNotSupported);
        return false;
    }
    // formBytes can only be 12 here, so this takes off the 4 bytes of the type word, which the
    // FORM size includes.
    int64_t remaining = int64_t(read_u32be(form + 4)) - (formBytes - 8);
    while (remaining > 0 && !stream.at_end()) {
        uint8_t header[8];
        if (readStreamFully(stream, header, 8) < 8)
            break;
        remaining -= 8;
        if (!readChunk(stream, header, remaining))
            break;
    }

    // The lookup waits until the walk is over, so COMM and SSND may come in either order.
    const Chunk* commonChunk = findChunk("COMM");
    if (!commonChunk) {
        setErrorText(kErrorCommonChunkMissing);
        return false;
    }
    const std::vector<uint8_t>& comm = commonChunk->data;
    // AIFF-C needs 4 bytes more because its compression type follows the 18 common bytes and is
    // read below.
    if (comm.size() < (isAifc ? kCommonBytesCompressed : kCommonBytes)) {
        setErrorText(kErrorFormatNotSupported);
        return false;
    }
    common = {read_s16be(comm.data()), read_u32be(comm.data() + 2), read_s16be(comm.data() + 6),
              decodeExtendedRate(comm.data() + 8)};
    hasCommon = true;

    Encoding encoding = Encoding::kBigEndian;
    if (isAifc) {
        const uint8_t* type = comm.data() + kCommonBytes;
        if (is_four_cc(type, "fl32") || is_four_cc(type, "FL32")) {
            encoding = Encoding::kFloat;
        } else if (is_four_cc(type, "sowt")) {
            encoding = Encoding::kLittleEndian;
        } else {
            setErrorText(kErrorFormatNotSupported);
            return false;
        }
    }
    const Chunk* sound = findChunk("SSND");
    if (!sound) {
        setErrorText(kErrorSoundChunkMissing);
        return false;
    }
    if (const char* error = convertSamples(*sound, encoding)) {
        setErrorText(error);
        return false;
    }
    channelCount = common.channels;
    bitsPerSample = common.sampleSize;
    sampleRate = float(common.sampleRate);
    return true;
}

// Reads one chunk's data and pad byte and takes both off remaining; the caller has already taken
// off the 8 header bytes. False comes back only when the data of a chunk without memory cannot be
// skipped.
bool CAifFile::readChunk(IStreamInterface& stream, const uint8_t* header, int64_t& remaining)
{
    // Read as signed, a size of 0x80000000 or more is negative and is treated like an empty chunk:
    // the walk goes on right behind the header.
    const int32_t size = read_s32be(header + 4);
    if (size <= 0)
        return true;
    Chunk chunk;
    std::memcpy(chunk.id, header, 4);
    try {
        // A truncated chunk keeps what the file delivered.
        (void)readStreamBytes(stream, uint32_t(size), chunk.data);
        remaining -= int64_t(chunk.data.size());
        chunks.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
        setErrorText(kErrorChunkMemory);
        // Part of the data may have been read before memory ran out. Only the rest is skipped, so
        // that the next header is read from its right place.
        const uint64_t skipped = chunk.data.size();
        remaining -= int64_t(size);
        if (!skipStreamBytes(stream, uint64_t(size) - skipped))
            return false;
    }
    if (size & 1) {
        uint8_t pad;
        (void)readStreamFully(stream, &pad, 1);
        remaining -= 1;
    }
    return true;
}

// The first chunk with the id wins. The pointer refers into the chunks vector and is valid until
// that is changed or cleared.
const CAifFile::Chunk* CAifFile::findChunk(const char* id) const
{
    for (const Chunk& chunk : chunks) {
        if (is_four_cc(reinterpret_cast<const uint8_t*>(chunk.id), id))
            return &chunk;
    }
    return nullptr;
}

const char* CAifFile::convertSamples(const Chunk& sound, Encoding encoding)
{
    if (common.channels <= 0)
        return kErrorFormatNotSupported;
    const SampleFormat format = aiffSampleFormat(common.sampleSize, common.channels, encoding == Encoding::kFloat,
                                                 encoding == Encoding::kLittleEndian);
    const uint32_t channelCountValue = uint32_t(common.channels);
    // Unsupported sizes step over channels * (size / 8) bytes per frame and decode as silence.
    const uint64_t stride = format.kind == SampleFormat::kNone
                                ? uint64_t(channelCountValue) * uint64_t(std::max<int>(common.sampleSize, 0) / 8)
                                : uint64_t(channelCountValue) * format.sampleBytes;

    // Frames come after the offset and block-size words and the offset's own gap; an SSND chunk
    // that holds fewer frames than COMM states converts only what it holds.
    const std::vector<uint8_t>& data = sound.data;
    // Summed in 64 bits so that a large offset cannot wrap. 0 marks a chunk too short for its two
    // words. With offset 0, a chunk of 1008 bytes and 16-bit stereo, frames start at byte 8 and
    // (1008 - 8) / 4 = 250 are held.
    const uint64_t firstFrame = data.size() >= kSoundHeaderBytes ? kSoundHeaderBytes + uint64_t(read_u32be(data.data())) : 0;
    const uint64_t available = firstFrame != 0 && firstFrame <= data.size() ? data.size() - firstFrame : 0;
    // The stride is 0 for unsupported sizes below 8 bits; the floor of 1 prevents a division by
    // zero.
    const uint64_t framesHeld = available / std::max<uint64_t>(stride, 1);
    const uint32_t frames = uint32_t(std::min<uint64_t>(common.frames, framesHeld));

    if (!channels.allocate(frames, true))
        return kErrorNotEnoughMemory;
    convertFrames(format, data.data() + firstFrame, size_t(stride), frames, channels.left(), channels.right());
    // Set last, so a failed allocation leaves the 0 that parseChunks put here.
    numFrames = frames;
    return nullptr;
}

}  // namespace Core
