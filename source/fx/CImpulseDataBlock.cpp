/*
 * Builds, compresses, checks and reads back the impulse effect's state block. One raw buffer
 * serves both directions: build lays it out from the counts and the setters fill it for pack,
 * while unpack inflates a chunk into it and the getters read from it. The section pointers point
 * into that buffer, and a null one is how the setters and getters recognise an empty object.
 * Counts are read back from the buffer itself, so they are right after build as well as after
 * unpack.
 */
#include "source/fx/CImpulseDataBlock.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "CORE/LittleEndian.h"
#include "CORE/VectorOps.h"

namespace {

constexpr char kChunkTag[4] = {'I', 'M', 'P', '_'};
constexpr char kParameterTag[4] = {'P', 'A', 'R', 'M'};
constexpr char kSampleTag[4] = {'S', 'M', 'P', 'L'};
constexpr int kCompressionLevel = 9;
// Room the reader leaves past the declared raw size.
constexpr int64_t kUnpackSlack = 12;
// Deflate cannot expand a byte of input into more than 1032 bytes of output.
constexpr int64_t kMaxDeflateRatio = 1032;
// The inverse of the writer's factor of 32768: 0.5 is stored as 16384 and comes back exactly,
// while 1.0 is clamped to 32767 and comes back as about 0.99997.
constexpr float kSampleReadScale = 1.0f / 32768.0f;
// Frames converted per pass, which holds the two stack arrays in writeSamples to 512 bytes each.
constexpr int32_t kConvertFrames = 256;

int32_t readInt(const uint8_t* p) { return int32_t(Core::read_le32(p)); }
void writeInt(uint8_t* p, int32_t v) { Core::write_le32(p, uint32_t(v)); }

float readFloat(const uint8_t* p)
{
    float v;
    // memcpy because the section offsets of a chunk that was read in can put a float at any
    // address, where a direct float access would be undefined.
    std::memcpy(&v, p, sizeof v);
    return v;
}

void writeFloat(uint8_t* p, float v) { std::memcpy(p, &v, sizeof v); }

// A stored text need not hold its NUL: at most capacity - 1 characters, always terminated.
void copyBounded(char* destination, const char* source, size_t capacity)
{
    const size_t length = source ? strnlen(source, capacity - 1) : 0;
    std::memcpy(destination, source ? source : "", length);
    destination[length] = '\0';
}

// Entry 2 starts 8 + 2 * 140 = 288 bytes into the section. The index is not checked here; both
// callers do that first.
uint8_t* parameterEntry(uint8_t* section, int32_t index)
{
    return section + CImpulseDataBlock::kParameterSectionHeader + int64_t(index) * CImpulseDataBlock::kParameterEntrySize;
}

}  // namespace

CImpulseDataBlock::~CImpulseDataBlock() { release(); }

// The counts given to setParameterCount and setFrameCount survive, which build relies on because
// it releases first and then sizes the block from them. The section pointers are cleared since
// they point into the raw buffer just freed.
void CImpulseDataBlock::release()
{
    delete[] m_Raw;
    delete[] m_Chunk;
    m_Raw = nullptr;
    m_Chunk = nullptr;
    m_RawSize = 0;
    m_ParameterSection = nullptr;
    m_SampleSection = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool CImpulseDataBlock::build()
{
    release();
    if (m_ParameterCount < 0 || m_FrameCount < 0)
        return false;
    // Summed in 64 bits so that large counts cannot wrap before the limit check. Two entries and
    // 100 frames take 1180 + 280 + 400 = 1860 bytes.
    const int64_t size = kFixedRawSize + int64_t(kParameterEntrySize) * m_ParameterCount + 4 * int64_t(m_FrameCount);
    if (size > std::numeric_limits<int32_t>::max())
        return false;
    // Zeroed, so names and entries that are never set read as empty text and zeros, and the packed
    // bytes do not depend on old memory.
    m_Raw = new (std::nothrow) uint8_t[size_t(size)]();
    if (!m_Raw)
        return false;
    m_RawSize = int32_t(size);
    // With two entries the sample section starts at 140 + 8 + 280 = 428.
    const int32_t sampleOffset = kHeaderSize + kParameterSectionHeader + kParameterEntrySize * m_ParameterCount;
    // The three header words sit right behind the name, at 128, 132 and 136, and end at the 140
    // bytes of kHeaderSize.
    writeInt(m_Raw + kNameSize, m_RawSize);
    writeInt(m_Raw + kNameSize + 4, kHeaderSize);
    writeInt(m_Raw + kNameSize + 8, sampleOffset);
    m_ParameterSection = m_Raw + kHeaderSize;
    std::memcpy(m_ParameterSection, kParameterTag, 4);
    writeInt(m_ParameterSection + 4, m_ParameterCount);
    m_SampleSection = m_Raw + sampleOffset;
    std::memcpy(m_SampleSection, kSampleTag, 4);
    writeInt(m_SampleSection + 4 + kSampleNameSize, m_FrameCount);
    return true;
}

void CImpulseDataBlock::setParameter(int32_t index, const char* identifier, float value, float minimum, float maximum)
{
    // The limit is the count written by build, not the member, so a later setParameterCount cannot
    // move it past the buffer.
    if (!m_ParameterSection || index < 0 || index >= getParameterCount())
        return;
    uint8_t* entry = parameterEntry(m_ParameterSection, index);
    copyBounded(reinterpret_cast<char*>(entry), identifier, kIdentifierSize);
    writeFloat(entry + kIdentifierSize, value);
    writeFloat(entry + kIdentifierSize + 4, minimum);
    writeFloat(entry + kIdentifierSize + 8, maximum);
}

void CImpulseDataBlock::setName(const char* text)
{
    if (m_Raw)
        copyBounded(reinterpret_cast<char*>(m_Raw), text, kNameSize);
}

void CImpulseDataBlock::setSampleName(const char* text)
{
    if (m_SampleSection)
        copyBounded(reinterpret_cast<char*>(m_SampleSection + 4), text, kSampleNameSize);
}

void CImpulseDataBlock::writeSamples(const float* left, const float* right)
{
    if (!m_SampleSection || !left || !right)
        return;
    // Skips the tag, the path field and the frame count: 4 + 1024 + 4 = 1032 bytes.
    uint8_t* frames = m_SampleSection + kSampleSectionHeader;
    const int32_t count = getFrameCount();
    int16_t l[kConvertFrames], r[kConvertFrames];
    for (int32_t start = 0; start < count; start += kConvertFrames) {
        // The last pass takes what is left: 600 frames are converted as 256, 256 and 88.
        const int32_t n = std::min(kConvertFrames, count - start);
        Core::vec_float_to_int16(left + start, l, unsigned(n));
        Core::vec_float_to_int16(right + start, r, unsigned(n));
        for (int32_t i = 0; i < n; ++i) {
            // A frame is 4 bytes, left sample first; the offset is computed in 64 bits.
            uint8_t* frame = frames + 4 * int64_t(start + i);
            std::memcpy(frame, &l[i], 2);
            std::memcpy(frame + 2, &r[i], 2);
        }
    }
}

const uint8_t* CImpulseDataBlock::pack(int32_t& chunkSize)
{
    chunkSize = 0;
    // The chunk of an earlier call is freed here, so its pointer is invalid from now on even when
    // this call fails.
    delete[] m_Chunk;
    m_Chunk = nullptr;
    if (!m_Raw)
        return nullptr;
    // The worst case of level 9: noise-like impulses do not shrink, and a fixed margin is too
    // small for them from a few hundred kilobytes on.
    const uLong room = compressBound(uLong(m_RawSize));
    if (room > uLong(std::numeric_limits<int32_t>::max() - kChunkHeaderSize))
        return nullptr;
    m_Chunk = new (std::nothrow) uint8_t[kChunkHeaderSize + room];
    if (!m_Chunk)
        return nullptr;
    std::memcpy(m_Chunk, kChunkTag, 4);
    writeInt(m_Chunk + 4, 0);
    writeInt(m_Chunk + 12, m_RawSize);
    // In: the room available. Out: the bytes used, which is why the two size fields are written
    // after compression.
    uLongf compressed = room;
    if (compress2(m_Chunk + kChunkHeaderSize, &compressed, m_Raw, uLong(m_RawSize), kCompressionLevel) != Z_OK) {
        delete[] m_Chunk;
        m_Chunk = nullptr;
        return nullptr;
    }
    // The size at offset 8 includes the 20-byte header, the one at 16 counts the compressed bytes
    // alone; unpack relies on the latter and on the raw size at 12.
    chunkSize = kChunkHeaderSize + int32_t(compressed);
    writeInt(m_Chunk + 8, chunkSize);
    writeInt(m_Chunk + 16, int32_t(compressed));
    return m_Chunk;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool CImpulseDataBlock::unpack(const void* chunk, size_t available)
{
    // Frees the chunk as well, so the argument must not be the pointer that pack returned from
    // this same object.
    release();
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    if (!bytes || available < kChunkHeaderSize || std::memcmp(bytes, kChunkTag, 4) != 0)
        return false;
    const int64_t rawSize = Core::read_le32(bytes + 12);
    const int64_t compressedSize = Core::read_le32(bytes + 16);
    if (uint64_t(kChunkHeaderSize + compressedSize) > available)
        return false;
    // Checked before allocating: a hostile header cannot make the reader ask for more than its
    // stream can fill.
    if (rawSize < kFixedRawSize || rawSize > kMaxDeflateRatio * compressedSize ||
        rawSize + kUnpackSlack > std::numeric_limits<int32_t>::max())
        return false;

    // The allocation is larger than declared by the slack, and uncompress replaces this value with
    // the size actually produced.
    uLongf decompressed = uLongf(rawSize + kUnpackSlack);
    m_Raw = new (std::nothrow) uint8_t[decompressed]();
    if (!m_Raw)
        return false;
    // A truncated or corrupt stream, or one that outgrows the buffer, does not return Z_OK. The
    // 140-byte minimum makes the offset reads below stay inside the data.
    if (uncompress(m_Raw, &decompressed, bytes + kChunkHeaderSize, uLong(compressedSize)) != Z_OK ||
        decompressed < uLongf(kHeaderSize)) {
        release();
        return false;
    }
    // The checks below use the produced size, not the declared one, so a stream that ends early
    // cannot pass with sections in its missing part.
    const int64_t size = int64_t(decompressed);

    const int64_t parameterOffset = readInt(m_Raw + kNameSize + 4);
    const int64_t sampleOffset = readInt(m_Raw + kNameSize + 8);
    bool valid = parameterOffset >= 0 && parameterOffset + kParameterSectionHeader <= size && sampleOffset >= 0 &&
                 sampleOffset + kSampleSectionHeader <= size;
    // The counts lie inside the sections, so they may be read only once both section headers are
    // known to fit.
    if (valid) {
        const int64_t count = readInt(m_Raw + parameterOffset + 4);
        const int64_t frames = readInt(m_Raw + sampleOffset + 4 + kSampleNameSize);
        valid = count >= 0 && parameterOffset + kParameterSectionHeader + kParameterEntrySize * count <= size &&
                frames >= 0 && sampleOffset + kSampleSectionHeader + 4 * frames <= size;
    }
    if (!valid) {
        release();
        return false;
    }
    // Set only after every check has passed; until then the getters see an empty object.
    m_RawSize = int32_t(size);
    m_ParameterSection = m_Raw + parameterOffset;
    m_SampleSection = m_Raw + sampleOffset;
    return true;
}

int32_t CImpulseDataBlock::getParameterCount() const
{
    return m_ParameterSection ? readInt(m_ParameterSection + 4) : 0;
}

void CImpulseDataBlock::getParameter(int32_t index, char (&identifier)[kIdentifierSize], float& value, float& minimum,
                                     float& maximum) const
{
    // The outputs are defined before the index check, so a caller may use them without testing the
    // index.
    identifier[0] = '\0';
    value = minimum = maximum = 0.0f;
    if (!m_ParameterSection || index < 0 || index >= getParameterCount())
        return;
    const uint8_t* entry = parameterEntry(m_ParameterSection, index);
    copyBounded(identifier, reinterpret_cast<const char*>(entry), kIdentifierSize);
    value = readFloat(entry + kIdentifierSize);
    minimum = readFloat(entry + kIdentifierSize + 4);
    maximum = readFloat(entry + kIdentifierSize + 8);
}

int32_t CImpulseDataBlock::getFrameCount() const
{
    return m_SampleSection ? readInt(m_SampleSection + 4 + kSampleNameSize) : 0;
}

std::string CImpulseDataBlock::getSampleName() const
{
    if (!m_SampleSection)
        return {};
    const char* name = reinterpret_cast<const char*>(m_SampleSection + 4);
    // Stops at the first NUL or after 1023 characters, so a path field without a terminator does
    // not run on into the frame count.
    return std::string(name, strnlen(name, kSampleNameSize - 1));
}

// Both buffers must hold getFrameCount() floats; nothing here can check that.
void CImpulseDataBlock::readSamples(float* left, float* right) const
{
    if (!m_SampleSection || !left || !right)
        return;
    const uint8_t* frames = m_SampleSection + kSampleSectionHeader;
    const int32_t count = getFrameCount();
    for (int32_t i = 0; i < count; ++i) {
        int16_t l, r;
        std::memcpy(&l, frames + 4 * int64_t(i), 2);
        std::memcpy(&r, frames + 4 * int64_t(i) + 2, 2);
        left[i] = float(l) * kSampleReadScale;
        right[i] = float(r) * kSampleReadScale;
    }
}
