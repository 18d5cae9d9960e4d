#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The "IMP_" block of the impulse effect's state: the loaded impulse as 16-bit stereo frames with
// its file path and the effect's parameter values, in one zlib stream, so that a preset restores
// the impulse without the file it came from.
//
// Raw block: a 128-byte name, the total size, the offsets of the "PARM" section (140) and of the
// "SMPL" section; then the parameter entries (128-byte identifier, value, minimum, maximum) and
// the sample section (1024-byte path, frame count, left/right 16-bit pairs). Little-endian.
class CImpulseDataBlock {
public:
    static constexpr int32_t kNameSize = 128;
    static constexpr int32_t kIdentifierSize = 128;
    static constexpr int32_t kSampleNameSize = 1024;
    static constexpr int32_t kHeaderSize = 140;
    static constexpr int32_t kParameterEntrySize = 140;
    static constexpr int32_t kParameterSectionHeader = 8;
    static constexpr int32_t kSampleSectionHeader = 1032;
    // The block with no entries and no frames.
    static constexpr int32_t kFixedRawSize = kHeaderSize + kParameterSectionHeader + kSampleSectionHeader;
    static constexpr int32_t kChunkHeaderSize = 20;

    CImpulseDataBlock() = default;
    ~CImpulseDataBlock();
    CImpulseDataBlock(const CImpulseDataBlock&) = delete;
    CImpulseDataBlock& operator=(const CImpulseDataBlock&) = delete;

    // Writing: the counts, build, the entries, names and samples, then pack.
    void setParameterCount(int32_t count) { m_ParameterCount = count; }
    void setFrameCount(int32_t frames) { m_FrameCount = frames; }
    // A zeroed raw block with both sections' tags and counts. False for a negative count, a block
    // above 2 GB or no memory; the object is then empty.
    bool build();
    // Identifiers and names are cut to their field with a terminating NUL. Nothing happens
    // without the section or for an index outside it.
    void setParameter(int32_t index, const char* identifier, float value, float minimum, float maximum);
    void setName(const char* text);
    void setSampleName(const char* text);
    // The frame count's worth of both channels, as x * 32768 clamped to +-32767, toward zero.
    void writeSamples(const float* left, const float* right);
    // The finished chunk and its size, owned by this object until the next build, unpack or
    // release; null and 0 without a raw block or when compression fails.
    const uint8_t* pack(int32_t& chunkSize);

    // Reading. Frees what the object held, then takes a chunk whose every size and count lies
    // inside `available` bytes and inside what it decompresses to; anything else (or no memory)
    // leaves the object empty and returns false.
    bool unpack(const void* chunk, size_t available);
    int32_t getParameterCount() const;
    // An empty identifier and zeros for an index outside the section.
    void getParameter(int32_t index, char (&identifier)[kIdentifierSize], float& value, float& minimum,
                      float& maximum) const;
    int32_t getFrameCount() const;
    std::string getSampleName() const;
    // Fills frame count floats of each channel with value * 2^-15.
    void readSamples(float* left, float* right) const;

    void release();

private:
    int32_t m_ParameterCount = 0;
    uint8_t* m_Raw = nullptr;
    int32_t m_RawSize = 0;
    uint8_t* m_ParameterSection = nullptr;
    uint8_t* m_SampleSection = nullptr;
    int32_t m_FrameCount = 0;
    uint8_t* m_Chunk = nullptr;
};
