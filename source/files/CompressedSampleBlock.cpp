#include "source/files/CompressedSampleBlock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "CORE/CFPUStateGuard.h"
#include "CORE/LittleEndian.h"
#include "source/files/SampleConversions.h"

namespace Core {

namespace {

// A 16-bit residual needs at most 17 magnitude bits and a 20-bit one 22; wider fields, and
// width-delta codes longer than any such width can produce, only come from damaged data.
constexpr int kMaxWidth = 24;
constexpr uint32_t kMaxCodeLength = 80;
// Worst cases per sample: 47 code bits + 17 magnitude bits; 62 + 22 + 4 raw bits in 24-bit mode.
constexpr size_t kMaxBytesPerSample16 = 8;
constexpr size_t kMaxBytesPerSample24 = 12;

// Coder state shared by both directions: adaptive width, running difference and last value.
struct PredictorState {
    int32_t width = 0;
    int32_t difference = 0;
    int32_t previous = 0;

    int32_t residual(int32_t value) const { return value - difference - previous; }
    int32_t predictedWidth() const { return width >> 8; }
    // Wrapping sums: damaged data must not overflow; valid data never wraps.
    void advance(int32_t residualValue, int32_t magnitudeWidth)
    {
        difference = int32_t(uint32_t(difference) + uint32_t(residualValue));
        previous = int32_t(uint32_t(previous) + uint32_t(difference));
        width = width - ((width + 16) >> 5) + 8 * magnitudeWidth;
    }
};

// The width delta belonging to a run code of length u (u - 1 one-bits, then a zero-bit).
constexpr int32_t widthDeltaOfRun(uint32_t u)
{
    if ((u + 1) % 3 == 0)
        return int32_t((u + 1) / 3);
    return int32_t(u / 3) - int32_t(u);
}

// Length u of the run code of a width delta other than 0 and -1.
uint32_t runOfWidthDelta(int32_t m)
{
    if (m > 0)
        return uint32_t(3 * m - 1);
    const uint32_t magnitude = uint32_t(-m);
    return magnitude + magnitude / 2;
}

struct CodeEntry {
    int8_t widthDelta;
    uint8_t length;
};

// Codes that fit in the next 8 bits; the pattern of eight one-bits is never looked up.
constexpr std::array<CodeEntry, 256> makeCodeTable()
{
    std::array<CodeEntry, 256> table{};
    for (uint32_t bits = 0; bits < 255; ++bits) {
        if ((bits & 1) == 0) {
            table[bits] = {int8_t((bits & 2) ? -1 : 0), 2};
        } else {
            const uint32_t ones = uint32_t(std::countr_one(bits));
            table[bits] = {int8_t(widthDeltaOfRun(ones + 1)), uint8_t(ones + 1)};
        }
    }
    return table;
}
constexpr std::array<CodeEntry, 256> kCodeTable = makeCodeTable();

// Reads bits least-significant first; past the end it delivers one-bits (the padding of the last
// byte) and counts them as overrun.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint32_t peek8()
    {
        refill();
        return uint32_t(buffer & 0xFF);
    }
    uint32_t take(int count)
    {
        refill();
        const uint32_t value = uint32_t(buffer & ((uint64_t(1) << count) - 1));
        buffer >>= count;
        buffered -= count;
        consumed += uint64_t(count);
        return value;
    }
    bool overrun() const { return consumed > uint64_t(size) * 8; }

private:
    void refill()
    {
        while (buffered <= 56) {
            const uint64_t byte = next < size ? data[next] : 0xFF;
            ++next;
            buffer |= byte << buffered;
            buffered += 8;
        }
    }

    const uint8_t* data;
    size_t size;
    size_t next = 0;
    uint64_t buffer = 0;
    int buffered = 0;
    uint64_t consumed = 0;
};

// Writes bits least-significant first and flushes whole bytes; a write past the capacity is
// dropped and remembered.
class BitWriter {
public:
    BitWriter(uint8_t* data, size_t capacity) : data(data), capacity(capacity) {}

    void put(uint32_t bits, int count)
    {
        buffer |= uint64_t(bits) << buffered;
        buffered += count;
        while (buffered >= 8) {
            emit(uint8_t(buffer));
            buffer >>= 8;
            buffered -= 8;
        }
    }
    void putOnes(uint32_t count)
    {
        while (count > 0) {
            const int chunk = int(std::min<uint32_t>(count, 32));
            put(uint32_t((uint64_t(1) << chunk) - 1), chunk);
            count -= uint32_t(chunk);
        }
    }
    void emit(uint8_t byte)
    {
        if (written < capacity)
            data[written] = byte;
        else
            overflow = true;
        ++written;
    }
    // Completes the last byte with one-bits; the bytes written, or 0 after an overflow.
    size_t finish()
    {
        if (buffered > 0)
            emit(uint8_t(buffer | (0xFFu << buffered)));
        buffered = 0;
        return overflow ? 0 : written;
    }

private:
    uint8_t* data;
    size_t capacity;
    size_t written = 0;
    uint64_t buffer = 0;
    int buffered = 0;
    bool overflow = false;
};

void putWidthDelta(BitWriter& out, int32_t m)
{
    if (m == 0) {
        out.put(0, 2);
    } else if (m == -1) {
        out.put(2, 2);  // 0, then 1
    } else {
        out.putOnes(runOfWidthDelta(m) - 1);
        out.put(0, 1);
    }
}

// False when the run of one-bits is longer than any valid code.
bool takeWidthDelta(BitReader& in, int32_t& m)
{
    const uint32_t bits = in.peek8();
    if (bits != 0xFF) {
        const CodeEntry entry = kCodeTable[bits];
        in.take(entry.length);
        m = entry.widthDelta;
        return true;
    }
    in.take(8);
    uint32_t ones = 8;
    while (in.take(1) == 1) {
        if (++ones > kMaxCodeLength)
            return false;
    }
    m = widthDeltaOfRun(ones + 1);
    return true;
}

int32_t loadSample(const uint8_t* samples, uint32_t index, bool wide)
{
    if (!wide) {
        int16_t value;
        std::memcpy(&value, samples + size_t(index) * 2, sizeof value);
        return value;
    }
    const uint8_t* p = samples + size_t(index) * 3;
    return int32_t((uint32_t(p[0]) << 8) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 24)) >> 8;
}

void storeSample(uint8_t* destination, uint32_t index, int32_t value, bool wide)
{
    if (!wide) {
        const int16_t sample = int16_t(value);
        std::memcpy(destination + size_t(index) * 2, &sample, sizeof sample);
        return;
    }
    uint8_t* p = destination + size_t(index) * 3;
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
}

}  // namespace

size_t maxSampleStreamBytes(uint32_t count, uint8_t flags)
{
    const size_t perSample = (flags & kSampleStream24Bit) ? kMaxBytesPerSample24 : kMaxBytesPerSample16;
    return 2 + size_t(count) * perSample;
}

size_t encodeSampleStream(uint8_t* destination, size_t capacity, const void* samples, uint32_t count, uint8_t flags)
{
    const bool wide = (flags & kSampleStream24Bit) != 0;
    BitWriter out(destination, capacity);
    out.emit(wide ? kSampleStream24Bit : 0);
    PredictorState state;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t sample = loadSample(static_cast<const uint8_t*>(samples), i, wide);
        const int32_t value = wide ? sample >> 4 : sample;
        const int32_t r = state.residual(value);
        const uint32_t magnitude = uint32_t(r < 0 ? -r : r);
        const int32_t k = int32_t(std::bit_width(magnitude));
        putWidthDelta(out, k - state.predictedWidth() - 1);
        if (k > 0)
            out.put(r > 0 ? magnitude - (1u << (k - 1)) : magnitude, k);
        if (wide)
            out.put(uint32_t(sample) & 0xF, 4);
        state.advance(r, k);
    }
    return out.finish();
}

bool decodeSampleStream(void* destination, uint32_t count, const uint8_t* stream, size_t streamBytes)
{
    if (streamBytes < 1)
        return false;
    const bool wide = (stream[0] & kSampleStream24Bit) != 0;
    BitReader in(stream + 1, streamBytes - 1);
    PredictorState state;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t m = 0;
        if (!takeWidthDelta(in, m))
            return false;
        const int32_t k = state.predictedWidth() + m + 1;
        if (k < 0 || k > kMaxWidth)
            return false;
        int32_t r = 0;
        if (k > 0) {
            const uint32_t field = in.take(k);
            const uint32_t top = 1u << (k - 1);
            r = (field & top) ? -int32_t(field) : int32_t(field + top);
        }
        const uint32_t low = wide ? in.take(4) : 0;
        if (in.overrun())
            return false;
        state.advance(r, k);
        const int32_t value = wide ? int32_t((uint32_t(state.previous) << 4) | low) : state.previous;
        storeSample(static_cast<uint8_t*>(destination), i, value, wide);
    }
    return true;
}

bool encodeSampleBlock(float* const* channels, uint32_t frames, uint8_t* destination, uint32_t* capacity)
{
    if (!destination || !capacity || !channels || !channels[0] || !channels[1] || frames == 0)
        return false;
    CFPUStateGuard fpuGuard;
    std::vector<int16_t> samples(frames);
    const size_t worstCase = kSampleBlockHeaderBytes + 2 * maxSampleStreamBytes(frames, 0);
    std::vector<uint8_t> block(std::min<size_t>(worstCase, *capacity));
    if (block.size() <= kSampleBlockHeaderBytes)
        return false;
    size_t offset = kSampleBlockHeaderBytes;
    uint32_t streamBytes[2] = {0, 0};
    for (int channel = 0; channel < 2; ++channel) {
        std::transform(channels[channel], channels[channel] + frames, samples.begin(), floatToSample16);
        const size_t written = encodeSampleStream(block.data() + offset, block.size() - offset, samples.data(), frames, 0);
        if (written == 0)
            return false;
        streamBytes[channel] = uint32_t(written);
        offset += written;
    }
    write_le32(block.data(), frames);
    write_le32(block.data() + 4, streamBytes[0]);
    write_le32(block.data() + 8, streamBytes[1]);
    std::memcpy(destination, block.data(), offset);
    *capacity = uint32_t(offset);
    return true;
}

uint32_t getSampleBlockFrames(const uint8_t* block, size_t blockBytes)
{
    if (!block || blockBytes < kSampleBlockHeaderBytes)
        return 0;
    const uint32_t frames = read_le32(block);
    const size_t leftBytes = read_le32(block + 4);
    const size_t available = blockBytes - kSampleBlockHeaderBytes;
    if (leftBytes < 1 || leftBytes >= available)
        return 0;
    // Each 16-bit sample costs at least two bits.
    const size_t rightBytes = available - leftBytes;
    if (uint64_t(frames) > 4 * uint64_t(std::min(leftBytes, rightBytes) - 1))
        return 0;
    return frames;
}

uint32_t decodeSampleBlock(const uint8_t* block, size_t blockBytes, float* const* channels, uint32_t capacityFrames)
{
    const uint32_t frames = getSampleBlockFrames(block, blockBytes);
    if (frames == 0 || frames > capacityFrames || !channels || !channels[0] || !channels[1])
        return 0;
    // The right stream's stored size is not needed: it runs to the end of the block.
    const uint8_t* streams[2] = {block + kSampleBlockHeaderBytes, block + kSampleBlockHeaderBytes + read_le32(block + 4)};
    const size_t streamBytes[2] = {size_t(read_le32(block + 4)), size_t(block + blockBytes - streams[1])};
    if ((streams[0][0] | streams[1][0]) & kSampleStream24Bit)
        return 0;
    // Both channels decode before either destination is touched.
    std::vector<int16_t> samples(size_t(frames) * 2);
    for (int channel = 0; channel < 2; ++channel) {
        if (!decodeSampleStream(samples.data() + size_t(channel) * frames, frames, streams[channel], streamBytes[channel]))
            return 0;
    }
    CFPUStateGuard fpuGuard;
    for (int channel = 0; channel < 2; ++channel)
        std::transform(samples.begin() + ptrdiff_t(channel) * frames, samples.begin() + ptrdiff_t(channel + 1) * frames,
                       channels[channel], sample16ToFloat);
    return frames;
}

}  // namespace Core
