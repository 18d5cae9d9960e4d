#pragma once

// Helpers of the sample-file tests: byte builders for WAV and AIFF fixtures, an Ogg Vorbis
// encoder, reading from exact-size memory, stores as bytes, impulse reader output, and damaged
// copies of a fixture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "CORE/CDataStore.h"
#include "CORE/CMemoryDataStream.h"
#include "source/files/IAudioSample.h"
#include "support/TestSupport.h"

namespace filestest {

using Bytes = std::vector<uint8_t>;

inline void appendBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
inline void appendText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
inline void le16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void le24(Bytes& out, uint32_t v)
{
    le16(out, v);
    out.push_back(uint8_t(v >> 16));
}
inline void le32(Bytes& out, uint32_t v)
{
    le16(out, v);
    le16(out, v >> 16);
}
inline void be16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
inline void be24(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 16));
    be16(out, v);
}
inline void be32(Bytes& out, uint32_t v)
{
    be16(out, v >> 16);
    be16(out, v);
}
inline void f32le(Bytes& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    le32(out, bits);
}
inline void f32be(Bytes& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    be32(out, bits);
}

// A RIFF chunk (little-endian size); the pad byte after an odd payload only when asked.
inline Bytes riffChunk(const char* id, const Bytes& payload, bool pad = true)
{
    Bytes out;
    appendText(out, id);
    le32(out, uint32_t(payload.size()));
    appendBytes(out, payload);
    if (pad && (payload.size() & 1))
        out.push_back(0);
    return out;
}

// "RIFF", the size of what follows (or the given one), "WAVE" and the chunks.
inline Bytes riffFile(const std::vector<Bytes>& chunks, int64_t riffSize = -1)
{
    Bytes body;
    appendText(body, "WAVE");
    for (const Bytes& chunk : chunks)
        appendBytes(body, chunk);
    Bytes out;
    appendText(out, "RIFF");
    le32(out, uint32_t(riffSize >= 0 ? riffSize : int64_t(body.size())));
    appendBytes(out, body);
    return out;
}

// A WAVE file of a "fmt " and a "data" chunk, then the further chunks.
inline Bytes wavFile(const Bytes& fmt, const Bytes& data, const std::vector<Bytes>& more = {})
{
    std::vector<Bytes> chunks = {riffChunk("fmt ", fmt), riffChunk("data", data)};
    chunks.insert(chunks.end(), more.begin(), more.end());
    return riffFile(chunks);
}

// The 16-byte "fmt " payload, with extra bytes behind it.
inline Bytes fmtPayload(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                        const Bytes& extra = {})
{
    Bytes out;
    le16(out, tag);
    le16(out, channels);
    le32(out, rate);
    le32(out, rate * blockAlign);
    le16(out, blockAlign);
    le16(out, bits);
    appendBytes(out, extra);
    return out;
}

// The 40-byte payload of WAVE_FORMAT_EXTENSIBLE with the given sub-format code.
inline Bytes extensibleFmtPayload(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits, uint16_t subFormat)
{
    Bytes extra;
    le16(extra, 22);
    le16(extra, bits);
    le32(extra, 3);
    le16(extra, subFormat);
    const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    extra.insert(extra.end(), guidTail, guidTail + 14);
    return fmtPayload(0xFFFE, channels, rate, blockAlign, bits, extra);
}

// A "smpl" payload with one loop (start and inclusive end) or none.
inline Bytes smplPayload(uint32_t loops, uint32_t start, uint32_t end)
{
    Bytes out(36, 0);
    out[28] = uint8_t(loops);
    le32(out, 0);  // cue point id
    le32(out, 0);  // type
    le32(out, start);
    le32(out, end);
    le32(out, 0);
    le32(out, 0);
    return out;
}

// The 80-bit extended float of an AIFF sample rate (positive, normal values).
Bytes extended80(double value);

// An AIFF chunk (big-endian size, pad byte after an odd payload).
inline Bytes aiffChunk(const char* id, const Bytes& payload)
{
    Bytes out;
    appendText(out, id);
    be32(out, uint32_t(payload.size()));
    appendBytes(out, payload);
    if (payload.size() & 1)
        out.push_back(0);
    return out;
}

inline Bytes commPayload(int16_t channels, uint32_t frames, int16_t bits, double rate, const char* compression = nullptr)
{
    Bytes out;
    be16(out, uint16_t(channels));
    be32(out, frames);
    be16(out, uint16_t(bits));
    appendBytes(out, extended80(rate));
    if (compression) {
        appendText(out, compression);
        out.push_back(0);  // empty pascal-string name
        out.push_back(0);
    }
    return out;
}

inline Bytes ssndPayload(const Bytes& frames, uint32_t offset = 0)
{
    Bytes out;
    be32(out, offset);
    be32(out, 0);
    out.insert(out.end(), offset, 0xEE);
    appendBytes(out, frames);
    return out;
}

// "FORM", the size of what follows, the form type and the chunks.
inline Bytes aiffFile(const char* formType, const std::vector<Bytes>& chunks)
{
    Bytes body;
    appendText(body, formType);
    for (const Bytes& chunk : chunks)
        appendBytes(body, chunk);
    Bytes out;
    appendText(out, "FORM");
    be32(out, uint32_t(body.size()));
    appendBytes(out, body);
    return out;
}

// An AIFF file of a COMM and an SSND chunk; with a compression type, an AIFF-C file.
inline Bytes aiff(int16_t channels, uint32_t frames, int16_t bits, const Bytes& samples, const char* compression = nullptr,
                  double rate = 44100.0)
{
    return aiffFile(compression ? "AIFC" : "AIFF", {aiffChunk("COMM", commPayload(channels, frames, bits, rate, compression)),
                                                    aiffChunk("SSND", ssndPayload(samples))});
}

// Ogg Vorbis bytes of the channels (equal lengths) at the rate, encoded by libvorbis at a
// fixed quality; deterministic for the same input.
Bytes encodeOggVorbis(const std::vector<std::vector<float>>& channels, long sampleRate);

// The compressed sample block of two equally long channels.
Bytes encodeBlock(const std::vector<float>& left, const std::vector<float>& right);

// Calls read with a stream over a heap copy of exactly the first length bytes, so that the
// address sanitizer sees any read past them; returns what read returns.
template <typename Read>
auto readExactCopy(const Bytes& bytes, size_t length, Read&& read)
{
    void* copy = std::malloc(length > 0 ? length : 1);
    if (length > 0)
        std::memcpy(copy, bytes.data(), length);
    Core::CMemoryDataStream stream(copy, int32_t(length), Core::CMemoryDataStream::kOwnedMalloc);
    return read(stream);
}
template <typename Read>
auto readExactCopy(const Bytes& bytes, Read&& read)
{
    return readExactCopy(bytes, bytes.size(), std::forward<Read>(read));
}

inline bool loadFromBytes(Core::IAudioSample& sample, const Bytes& bytes, size_t length)
{
    return readExactCopy(bytes, length, [&](Core::CMemoryDataStream& stream) { return sample.loadFromStream(&stream); });
}
inline bool loadFromBytes(Core::IAudioSample& sample, const Bytes& bytes)
{
    return loadFromBytes(sample, bytes, bytes.size());
}

// The store saved as a form in memory.
inline Bytes storeBytes(Core::CDataStore& store)
{
    void* data = nullptr;
    uint32_t length = 0;
    store.save_to_memory(&data, &length);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + length);
}

// What an impulse reader's readSamples handed out, freed as the impulse loader would.
struct ImpulseChannels {
    float* channels[2] = {nullptr, nullptr};
    uint32_t frames = 0xFFFFFFFF;
    ImpulseChannels() = default;
    ImpulseChannels(const ImpulseChannels&) = delete;
    ImpulseChannels& operator=(const ImpulseChannels&) = delete;
    ~ImpulseChannels()
    {
        delete[] channels[0];
        delete[] channels[1];
    }
    std::vector<float> left() const { return std::vector<float>(channels[0], channels[0] + frames); }
    std::vector<float> right() const { return std::vector<float>(channels[1], channels[1] + frames); }
};

// Every truncation of the fixture (every stride-th length) and a number of copies with a few
// bytes overwritten at seeded random places. Each call gets the damaged bytes.
void forEachDamagedCopy(const Bytes& fixture, size_t truncationStride, int corruptedCopies, uint32_t seed,
                        const std::function<void(const Bytes&)>& check);

// What any load must leave behind: on success, buffers that hold the frames and the 10 zero
// samples behind them, readable to the end (the address sanitizer checks the reads).
void expectConsistentSample(Core::IAudioSample& sample, bool loaded);

// The values of one channel, frames only.
inline std::vector<float> channelValues(Core::IAudioSample& sample, int channel)
{
    const float* data = sample.getSampleBuffers()[channel];
    return std::vector<float>(data, data + sample.getNumFrames());
}

// The loaded frames equal the expected ones, and the buffers are whole.
inline void expectChannels(Core::IAudioSample& sample, const std::vector<float>& left, const std::vector<float>& right)
{
    ASSERT_EQ(sample.getNumFrames(), left.size());
    EXPECT_EQ(channelValues(sample, 0), left);
    EXPECT_EQ(channelValues(sample, 1), right);
    expectConsistentSample(sample, true);
}

// A temporary folder that removes itself.
class TemporaryFolder {
public:
    TemporaryFolder() : root(testsupport::makeTemporaryFolder("quorvel-files")) {}
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    std::string path(const std::string& relative) const { return (root / relative).string(); }
    std::string write(const std::string& relative, const Bytes& bytes) const;
    std::string writeText(const std::string& relative, const std::string& text) const
    {
        return write(relative, Bytes(text.begin(), text.end()));
    }

private:
    std::filesystem::path root;
};

Bytes readFile(const std::string& path);

}  // namespace filestest
