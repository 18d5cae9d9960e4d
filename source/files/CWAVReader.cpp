/*
 * Loads a RIFF/WAVE file into a chunk list in memory and converts its samples to float only when
 * readSamples is called. load drops the previous chunks, opens the file and hands the stream to
 * parse, which stores the chunks and then looks up the format, data and text ones. The format and
 * data pointers borrow from that list, so they are cleared together with it. Rate and samples are
 * decoded from the raw chunk bytes on each call.
 */
#include "source/files/CWAVReader.h"

#include <cstring>

#include "CORE/CFileDataStream.h"
#include "CORE/FileSystem.h"
#include "source/files/ByteOrder.h"
#include "source/files/InterleavedFrames.h"
#include "source/files/SampleErrors.h"
#include "source/files/StreamReading.h"

namespace {

constexpr size_t kFormatBytes = 16;
constexpr size_t kExtensibleFormatBytes = 40;
constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

struct FormatFields {
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint16_t blockAlign;
    uint16_t bits;
};

// Needs at least 16 bytes, which parse ensures by dropping a shorter chunk.
FormatFields readFormat(const std::vector<uint8_t>& fmt)
{
    const uint8_t* p = fmt.data();
    FormatFields fields{Core::read_u16le(p), Core::read_u16le(p + 2), Core::read_le32(p + 4), Core::read_u16le(p + 12),
                        Core::read_u16le(p + 14)};
    // A full-length extensible chunk has its real tag at byte 24. A shorter one keeps 0xFFFE,
    // which chooseFormat takes as float for 32-bit samples and as integer for 24-bit ones in
    // containers.
    if (fields.tag == kTagExtensible && fmt.size() >= kExtensibleFormatBytes)
        fields.tag = Core::read_u16le(p + 24);
    return fields;
}

// The decoder by sample size, with the format tag telling integers from floats as the sample
// file reader does: 24-bit values in 4-byte containers are integers unless tagged float, and
// 32-bit integer PCM is integer.
Core::SampleFormat chooseFormat(const FormatFields& f)
{
    using Core::SampleFormat;
    const bool stereo = f.channels >= 2;
    switch (f.bits) {
    case 16:
        return {SampleFormat::kSigned16, 2, 32767.0, stereo};
    case 24:
        // A frame of 8 bytes marks two 4-byte containers, since packed stereo takes 2 * 3 = 6. The
        // containers keep the 24-bit scale because the value fills just the low 24 bits.
        if (f.blockAlign != 8)
            return {SampleFormat::kSigned24, 3, 8388608.0, stereo};
        if (f.tag == kTagFloat)
            return {SampleFormat::kFloat32, 4, 1.0, stereo};
        return {SampleFormat::kSigned32, 4, 8388608.0, stereo};
    case 32:
        if (f.tag == kTagPcm)
            return {SampleFormat::kSigned32, 4, 2147483648.0, stereo};
        return {SampleFormat::kFloat32, 4, 1.0, stereo};
    default:
        // Any depth not listed above, not just 8, is read as unsigned bytes.
        return {SampleFormat::kUnsigned8, 1, 128.0, stereo};
    }
}

}  // namespace

bool CWAVReader::load(const char* path)
{
    errorText.clear();
    chunks.clear();
    formatChunk = dataChunk = nullptr;
    infoList.clear();
    if (!path || !Core::file_exists(path)) {
        errorCode = kErrorFileMissing;
        errorText = std::string("File not found: ") + (path ? path : "");
        return false;
    }
    Core::CFileDataStream stream;
    if (!stream.open(path)) {
        errorCode = kErrorCannotOpen;
        errorText = std::string("Could not open File: ") + path;
        return false;
    }
    parse(stream);
    if (formatChunk && dataChunk && !hasUsableFormat()) {
        errorText = Core::kErrorFormatNotSupported;
        return false;
    }
    return formatChunk && dataChunk;
}

void CWAVReader::parse(Core::IStreamInterface& stream)
{
    uint8_t header[12] = {};
    if (stream.seek(0, 0) < 0 || Core::readStreamFully(stream, header, 12) < 12 || !Core::is_four_cc(header, "RIFF") ||
        !Core::is_four_cc(header + 8, "WAVE")) {
        errorText = Core::kErrorFormatNotSupported;
        return;
    }
    // Signed 64 bits let a RIFF size below 12 turn negative, so that no chunk is read. The budget
    // starts 8 below the bytes counted after "WAVE", so the walk stops when that count leaves no
    // more than a bare chunk header.
    int64_t budget = int64_t(Core::read_le32(header + 4)) - 12;
    while (budget > 0 && !stream.at_end()) {
        uint8_t chunkHeader[8];
        if (Core::readStreamFully(stream, chunkHeader, 8) < 8)
            break;
        const uint32_t size = Core::read_le32(chunkHeader + 4);
        (void)chunks.readChunk(stream, chunkHeader, size);
        Core::skipChunkPad(stream, size);
        budget -= 8 + int64_t(size);
    }
    formatChunk = chunks.find("fmt ");
    // A format chunk too short for its fields is no format chunk.
    if (formatChunk && formatChunk->payload.size() < kFormatBytes)
        formatChunk = nullptr;
    dataChunk = chunks.find("data");
    if (!dataChunk)
        errorText = Core::kErrorNoAudioData;
    readInfoList();
}

void CWAVReader::readInfoList()
{
    const Core::ImpulseChunk* list = chunks.find("LIST");
    if (!list || list->payload.size() < 4 || !Core::is_four_cc(list->payload.data(), "INFO"))
        return;
    const std::vector<uint8_t>& bytes = list->payload;
    uint64_t at = 4;
    // The unsigned subtraction cannot wrap: at starts at 4 in a payload of at least 4 bytes, and
    // the loop breaks once it reaches the end. An entry needs a byte beyond its 8-byte header.
    while (bytes.size() - at > 8) {
        const uint32_t size = Core::read_le32(bytes.data() + at + 4);
        const uint64_t textBegin = at + 8;
        const uint64_t textEnd = std::min<uint64_t>(textBegin + size, bytes.size());
        InfoEntry entry;
        std::memcpy(entry.id, bytes.data() + at, 4);
        const char* text = reinterpret_cast<const char*>(bytes.data() + textBegin);
        entry.text.assign(text, strnlen(text, size_t(textEnd - textBegin)));
        infoList.push_back(std::move(entry));
        // Entries start at even offsets: 5 bytes of text from 12 end at 17, and the next entry is
        // at 18. The 64-bit sum keeps a huge size from wrapping back into the chunk.
        at = textBegin + size + (size & 1);
        if (at >= bytes.size())
            break;
    }
}

bool CWAVReader::hasUsableFormat() const
{
    if (!formatChunk)
        return false;
    const FormatFields fields = readFormat(formatChunk->payload);
    // Every sample taken from a frame must lie inside it; a block align of 0 has no frames.
    return fields.blockAlign != 0 && chooseFormat(fields).bytesRead() <= fields.blockAlign;
}

float CWAVReader::getSampleRate() const
{
    return formatChunk ? float(readFormat(formatChunk->payload).rate) : -1.0f;
}

void CWAVReader::readSamples(float* channels[2], uint32_t* frameCount) const
{
    if (!dataChunk || !hasUsableFormat())
        return;
    const FormatFields fields = readFormat(formatChunk->payload);
    // Counted from the bytes the data chunk really holds.
    const uint32_t frames = uint32_t(dataChunk->payload.size() / fields.blockAlign);
    // Zero-filled, and created even for 0 frames, so the caller has two arrays to delete whenever
    // the outputs were set.
    float* left = new float[frames]();
    float* right = new float[frames]();
    Core::convertFrames(chooseFormat(fields), dataChunk->payload.data(), fields.blockAlign, frames, left, right);
    channels[0] = left;
    channels[1] = right;
    *frameCount = frames;
}
