/*
 * Turns a RIFF/WAVE stream into one or two float channels plus an optional loop. load holds a
 * reference on the stream while walkChunks checks the outer header and calls readChunk until the
 * declared size or the stream is used up. readChunk hands known chunks to their readers, which
 * share the format member: the "fmt " chunk fills it, and it must be there before a "data" chunk
 * can be decoded. The readers record a problem in error and steer the walk through the Step they
 * return.
 */
#include "source/fx/CWavSample.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "source/files/ByteOrder.h"

namespace Durovirev {

namespace {

// A body buffer grows by at most this many bytes ahead of what the stream has delivered.
constexpr uint32_t kReadStep = 1u << 20;
constexpr uint16_t kWavPackTag = uint16_t('w' | ('p' << 8));
constexpr size_t kHeaderBytes = 8;
// Tag, channels, rate, byte rate, block alignment and bits: the fields the decoder reads.
constexpr size_t kFormatFieldBytes = 16;
// The loop count (offset 28) and the start and end of the first loop record (offsets 44, 48).
constexpr uint32_t kFirstLoopBytes = 52;

bool hasId(const uint8_t* header, const char* id) { return std::memcmp(header, id, 4) == 0; }

// Every chunk is followed by a pad byte when its size is odd.
uint32_t padOf(uint32_t size) { return size & 1u; }

// Steps over bytes from the current position.
void skip(libFX::IDataStream& stream, int64_t bytes)
{
    // seek takes a signed 32-bit distance while a chunk size may reach 4 GB, so long skips are
    // split: 3,000,000,000 bytes become steps of 2,147,483,647 and 852,516,353.
    while (bytes > 0) {
        const auto step = int32_t(std::min<int64_t>(bytes, std::numeric_limits<int32_t>::max()));
        stream.seek(step, libFX::IDataStream::kFromCurrent);
        bytes -= step;
    }
}

// One stored sample scaled to -1..1; container is its width in bytes within the frame.
float sampleValue(const uint8_t* p, int32_t bits, int32_t container)
{
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
        // about 0.992.
        return float(int32_t(p[0]) - 128) / 128.0f;
    case 16:
        return float(Core::read_s16le(p)) / 32767.0f;
    case 24:
        // 24 bits in 4-byte containers read as one signed 32-bit word, as the other readers do.
        return float(container >= 4 ? Core::read_s32le(p) : Core::read_s24le(p)) / 8388608.0f;
    case 32:
        return Core::read_f32le(p);
    default:
        return 0.0f;
    }
}

int32_t bytesPerSample(int32_t bits)
{
    switch (bits) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

int32_t CWavSample::load(libFX::IDataStream* stream)
{
    if (!stream)
        return 0;
    // Cleared first, so that a text left by an earlier load is not taken for the result of this
    // one.
    error = nullptr;
    stream->addRef();
    const int32_t result = walkChunks(*stream);
    stream->release();
    return result;
}

int32_t CWavSample::walkChunks(libFX::IDataStream& stream)
{
    uint8_t header[kHeaderBytes] = {};
    const int32_t got = stream.read(header, int32_t(kHeaderBytes));
    if (got < 4 || !hasId(header, "RIFF")) {
        error = kNotSupported;
        return 0;
    }
    // The declared size counts everything after these eight bytes, including the "WAVE" id, which
    // is why 4 is taken off below.
    int64_t remaining = got == int32_t(kHeaderBytes) ? int64_t(Core::read_le32(header + 4)) : 0;
    uint8_t wave[4] = {};
    if (stream.read(wave, 4) != 4 || !hasId(wave, "WAVE")) {
        error = kNotSupported;
        return 0;
    }
    remaining -= 4;

    while (remaining > 0 && !stream.atEnd()) {
        const Step step = readChunk(stream, remaining);
        if (step == Step::kFailed)
            return 0;
        if (step == Step::kStop)
            break;
    }
    return 1;
}

CWavSample::Step CWavSample::readChunk(libFX::IDataStream& stream, int64_t& remaining)
{
    uint8_t header[kHeaderBytes] = {};
    // A cut-off header stops the walk without failing it: load still returns 1, with the error
    // text set.
    if (stream.read(header, int32_t(kHeaderBytes)) != int32_t(kHeaderBytes)) {
        error = kUnexpectedEnd;
        return Step::kStop;
    }
    const uint32_t size = Core::read_le32(header + 4);
    Step step = Step::kContinue;
    if (hasId(header, "fmt ")) {
        // The header is stored in front of the body, so later readers find the format fields at
        // kHeaderBytes, not at 0.
        format.assign(header, header + kHeaderBytes);
        step = readFormat(stream, size);
    } else if (hasId(header, "data")) {
        step = readData(stream, size);
    } else if (hasId(header, "smpl")) {
        step = readLoop(stream, size);
    } else {
        skip(stream, size);
    }
    if (step != Step::kContinue)
        return step;
    // Read chunks are followed by their pad byte like skipped ones, or the next header would
    // be read one byte early.
    skip(stream, padOf(size));
    // Counts header, body and pad byte: a 5-byte chunk uses 8 + 5 + 1 = 14. The 64-bit first
    // operand keeps sizes near 4 GB from wrapping.
    remaining -= int64_t(kHeaderBytes) + size + padOf(size);
    return Step::kContinue;
}

CWavSample::Step CWavSample::readFormat(libFX::IDataStream& stream, uint32_t size)
{
    std::vector<uint8_t> body;
    if (!readBody(stream, size, body)) {
        format.clear();
        error = kUnexpectedEnd;
        return Step::kFailed;
    }
    // Fields read past a short body would come from beyond the chunk.
    if (body.size() < kFormatFieldBytes) {
        format.clear();
        error = kNotSupported;
        return Step::kFailed;
    }
    format.insert(format.end(), body.begin(), body.end());
    // The size check above guarantees that the last field read here, two bytes at offset 14, lies
    // inside the body.
    setBitsPerSample(Core::read_u16le(body.data() + 14));
    setSampleRate(float(Core::read_le32(body.data() + 4)));
    setChannelCount(Core::read_u16le(body.data() + 2));
    return Step::kContinue;
}

CWavSample::Step CWavSample::readData(libFX::IDataStream& stream, uint32_t size)
{
    if (format.empty()) {
        error = kFormatMissing;
        return Step::kFailed;
    }
    std::vector<uint8_t> body;
    if (!readBody(stream, size, body)) {
        error = kUnexpectedEnd;
        return Step::kFailed;
    }
    const uint8_t* fmt = format.data() + kHeaderBytes;
    // Data with this tag is not decoded: the sample is left with no channels and 0 frames, and the
    // walk goes on to later chunks.
    if (Core::read_u16le(fmt) == kWavPackTag) {
        setChannels(nullptr);
        setFrameCount(0);
        return Step::kContinue;
    }
    if (!decode(body)) {
        error = kNotSupported;
        return Step::kFailed;
    }
    return Step::kContinue;
}

// Splits the interleaved data into float channels using the stored format. With two or more
// channels a container is align / channels bytes wide, and only the first two channels are read: 6
// channels with align 12 give 2-byte containers at offsets 0 and 2. Otherwise the whole frame is
// one container.
bool CWavSample::decode(const std::vector<uint8_t>& data)
{
    const uint8_t* fmt = format.data() + kHeaderBytes;
    const int32_t channels = Core::read_u16le(fmt + 2);
    const int32_t align = Core::read_u16le(fmt + 12);
    const int32_t bits = Core::read_u16le(fmt + 14);
    const bool stereo = channels >= 2;
    const int32_t container = stereo ? align / channels : align;
    // Frames must hold the samples that are read from them.
    if (align <= 0 || container * (stereo ? 2 : 1) > align || container < bytesPerSample(bits))
        return false;
    // An incomplete last frame is dropped: 10 bytes with align 4 give 2 frames.
    const size_t frames = data.size() / size_t(align);
    // Keeps the frame count plus twice kChannelPadding within int32_t, and makes the casts below
    // lossless.
    if (frames > size_t(std::numeric_limits<int32_t>::max() - 2 * kChannelPadding))
        return false;

    float* left = allocateChannel(int32_t(frames));
    // A mono sample has one buffer, and both entries of the pair point to it.
    float* right = stereo ? allocateChannel(int32_t(frames)) : left;
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* frame = data.data() + i * size_t(align);
        left[i] = sampleValue(frame, bits, container);
        if (stereo)
            right[i] = sampleValue(frame + container, bits, container);
    }
    float* pair[2] = {left, right};
    setChannels(pair);
    setFrameCount(int32_t(frames));
    return true;
}

CWavSample::Step CWavSample::readLoop(libFX::IDataStream& stream, uint32_t size)
{
    std::vector<uint8_t> body;
    if (!readBody(stream, size, body)) {
        error = kUnexpectedEnd;
        return Step::kFailed;
    }
    // A loop count without the loop record it announces is taken as no loop.
    if (body.size() < kFirstLoopBytes || Core::read_le32(body.data() + 28) == 0)
        return Step::kContinue;
    const int64_t start = Core::read_s32le(body.data() + 44);
    // The stored end is the last frame played, while loop.end is one past it: 100 and 199 become
    // 100 and 200. Adding 1 in 64 bits avoids overflow at the largest 32-bit value, which toFrame
    // then clamps.
    const int64_t endAfter = int64_t(Core::read_s32le(body.data() + 48)) + 1;
    auto toFrame = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    libFX::SampleLoop loop;
    // Reversed points are put in order, so start never exceeds end.
    loop.start = toFrame(std::min(start, endAfter));
    loop.end = toFrame(std::max(start, endAfter));
    loop.enabled = 1;
    setLoop(loop);
    return Step::kContinue;
}

bool CWavSample::readBody(libFX::IDataStream& stream, uint32_t size, std::vector<uint8_t>& body)
{
    body.clear();
    while (body.size() < size) {
        const uint32_t step = std::min<uint32_t>(kReadStep, size - uint32_t(body.size()));
        const size_t at = body.size();
        body.resize(at + step);
        const int32_t got = stream.read(body.data() + at, int32_t(step));
        // On a short read the body shrinks to the bytes that arrived; a negative result counts as
        // none.
        if (got != int32_t(step)) {
            body.resize(at + size_t(std::max(got, 0)));
            return false;
        }
    }
    return true;
}

}  // namespace Durovirev
