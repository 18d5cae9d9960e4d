/*
 * Loads a RIFF/WAVE stream in one forward pass, converting the samples as soon as a data chunk
 * arrives. loadFile only opens the file; loadFromStream resets the last results and passes the
 * chunks it knows to their handlers. Chunk order matters: readFormatChunk keeps the raw format
 * bytes that convertDataChunk needs to choose between the compressed and the interleaved decoder.
 * Both decoders fill the shared channel buffers and set the frame count last. A load succeeds once
 * a data chunk was converted and no handler failed.
 */
#include "source/files/CWavFile.h"

#include "CORE/CFileDataStream.h"
#include "source/files/ByteOrder.h"
#include "source/files/CompressedSampleBlock.h"
#include "source/files/InterleavedFrames.h"
#include "source/files/SampleErrors.h"
#include "source/files/StreamReading.h"

namespace Core {

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kMinFormatPayload = 16;
// WAVE_FORMAT_EXTENSIBLE keeps its real format code in the first two bytes of the sub-format.
constexpr uint32_t kExtensibleSubFormatOffset = 24;
constexpr uint32_t kExtensiblePayload = 40;

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;

// The stereo flag is set for exactly two channels, except for packed 24-bit, where more channels
// set it too. An unlisted depth gives an empty format.
SampleFormat chooseFormat(int bits, int channels, uint32_t blockAlign, uint16_t formatCode)
{
    switch (bits) {
    case 8:
        return {SampleFormat::kUnsigned8, 1, 128.0, channels == 2};
    case 16:
        return {SampleFormat::kSigned16, 2, 32767.0, channels == 2};
    case 24:
        if (blockAlign != 8)
            return {SampleFormat::kSigned24, 3, 8388608.0, channels >= 2};
        // 24-bit values in 4-byte containers, low-justified.
        if (formatCode == kTagFloat)
            return {SampleFormat::kFloat32, 4, 1.0, channels == 2};
        return {SampleFormat::kSigned32, 4, 8388608.0, channels == 2};
    case 32:
        if (formatCode == kTagPcm)
            return {SampleFormat::kSigned32, 4, 2147483648.0, channels == 2};
        return {SampleFormat::kFloat32, 4, 1.0, channels == 2};
    default:
        return {};
    }
}

}  // namespace

// buffers is set here and not again on later loads, so pair() has to keep returning the same
// pointer pair while allocate changes the pointers in it.
CWavFile::CWavFile(int ownsBuffers) : channels(ownsBuffers != 0) { buffers = channels.pair(); }

bool CWavFile::loadFile(const char* path)
{
    CFileDataStream stream;
    // A path that cannot be opened leaves the results of an earlier load in place, since the reset
    // happens in loadFromStream.
    if (!path || !stream.open(path)) {
        setErrorText(kErrorCannotOpenFile);
        return false;
    }
    return loadFromStream(&stream);
}

bool CWavFile::loadFromStream(IStreamInterface* stream)
{
    loopEnabled = false;
    loopStart = loopEnd = 0;
    setErrorText(nullptr);
    numFrames = 0;
    formatChunk.clear();
    bextBytes.clear();
    channels.startLoad();
    // The final check relies on this flag; left over from an earlier load, it would let a file
    // without data pass.
    dataConverted = false;

    uint8_t riff[8] = {};
    if (!stream || readStreamFully(*stream, riff, 8) < 4 || !is_four_cc(riff, "RIFF")) {
        setErrorText(kErrorFormatNotSupported);
        return false;
    }
    // The size counts everything after the first 8 bytes, so "WAVE" comes off before the chunks: a
    // size of 60 leaves 56 for them.
    int64_t remaining = int32_t(read_le32(riff + 4));
    uint8_t wave[4] = {};
    remaining -= readStreamFully(*stream, wave, 4);
    if (!is_four_cc(wave, "WAVE")) {
        setErrorText(kErrorFormatNotSupported);
        return false;
    }

    while (remaining > 0 && !stream->at_end()) {
        uint8_t header[kChunkHeaderBytes] = {};
        const int32_t headerBytes = readStreamFully(*stream, header, kChunkHeaderBytes);
        // Not fatal by itself: if the samples are already converted, the load still succeeds and
        // keeps this text.
        if (headerBytes == 0) {
            setErrorText(kErrorUnexpectedEnd);
            break;
        }
        const uint32_t size = read_le32(header + 4);
        // "fmt ", "data" and "smpl" take exactly their size: no pad byte after an odd size.
        uint64_t consumed = size;
        if (is_four_cc(header, "fmt ")) {
            if (!readFormatChunk(*stream, header, size))
                return false;
        } else if (is_four_cc(header, "data")) {
            if (!readDataChunk(*stream, size))
                return false;
        } else if (is_four_cc(header, "smpl")) {
            if (!readSamplerChunk(*stream, size))
                return false;
        } else if (is_four_cc(header, "bext")) {
            consumed = readBextChunk(*stream, size);
        } else {
            consumed = uint64_t(size) + (size & 1);
            // A file stream may seek past its end (and is then at its end); a memory stream refuses.
            if (!skipStreamBytes(*stream, consumed))
                break;
        }
        remaining -= int64_t(headerBytes) + int64_t(consumed);
    }

    if (!dataConverted) {
        setErrorText(kErrorNoAudioData);
        return false;
    }
    return true;
}

const uint8_t* CWavFile::getBextChunk(uint32_t* byteCount) const
{
    if (byteCount)
        *byteCount = uint32_t(bextBytes.size());
    return bextBytes.empty() ? nullptr : bextBytes.data();
}

bool CWavFile::readFormatChunk(IStreamInterface& stream, const uint8_t* header, uint32_t size)
{
    std::vector<uint8_t> payload;
    if (!readStreamBytes(stream, size, payload)) {
        formatChunk.clear();
        setErrorText(kErrorUnexpectedEnd);
        return false;
    }
    if (payload.size() < kMinFormatPayload) {
        formatChunk.clear();
        setErrorText(kErrorFormatNotSupported);
        return false;
    }
    // Stored with its header, so a field lies 8 bytes further on than in the payload: the channel
    // count at payload byte 2 is at 10 here.
    formatChunk.assign(header, header + kChunkHeaderBytes);
    formatChunk.insert(formatChunk.end(), payload.begin(), payload.end());
    channelCount = read_u16le(payload.data() + 2);
    bitsPerSample = read_u16le(payload.data() + 14);
    return true;
}

bool CWavFile::readDataChunk(IStreamInterface& stream, uint32_t size)
{
    if (formatChunk.empty()) {
        setErrorText(kErrorFormatChunkMissing);
        return false;
    }
    std::vector<uint8_t> payload;
    if (!readStreamBytes(stream, size, payload)) {
        setErrorText(kErrorUnexpectedEnd);
        return false;
    }
    // A second data chunk is converted as well, and if it fails the whole load fails, even though
    // the first one worked.
    if (const char* error = convertDataChunk(payload)) {
        setErrorText(error);
        return false;
    }
    dataConverted = true;
    return true;
}

bool CWavFile::readSamplerChunk(IStreamInterface& stream, uint32_t size)
{
    std::vector<uint8_t> payload;
    if (!readStreamBytes(stream, size, payload)) {
        setErrorText(kErrorUnexpectedEnd);
        return false;
    }
    // Loop count at 28; the first loop record at 36 holds its start at 44 and its inclusive end
    // at 48. A payload too short for them carries no loop.
    if (payload.size() < 52 || read_le32(payload.data() + 28) == 0)
        return true;
    loopStart = read_le32(payload.data() + 44);
    // The file's end is inclusive, the stored one is one past it: 100 and 199 become 100 and 200,
    // a length of 100. With 100 and 101 the length is 2, which leaves the loop disabled while its
    // bounds stay set.
    loopEnd = read_le32(payload.data() + 48) + 1;
    loopEnabled = loopEnd - loopStart > 2;
    return true;
}

uint64_t CWavFile::readBextChunk(IStreamInterface& stream, uint32_t size)
{
    // What the stream delivers is kept, without a short-read error.
    (void)readStreamBytes(stream, size, bextBytes);
    uint64_t consumed = bextBytes.size();
    // The pad byte depends on the bytes received, not on the stated size, and is counted only when
    // the stream can step over it.
    if (consumed & 1) {
        if (stream.seek(1, 1) >= 0)
            consumed += 1;
    }
    return consumed;
}

const char* CWavFile::convertDataChunk(const std::vector<uint8_t>& payload)
{
    sampleRate = float(read_le32(formatChunk.data() + kChunkHeaderBytes + 4));
    const uint8_t* format = formatChunk.data() + kChunkHeaderBytes;
    if (format[0] == 'w' && format[1] == 'p')
        return convertCompressed(payload);
    return convertInterleaved(payload);
}

const char* CWavFile::convertCompressed(const std::vector<uint8_t>& payload)
{
    // Gives 0 for a block too short for its header or for a frame count its streams could not hold
    // at two bits per sample, so a false count cannot cause a huge allocation. With 101 bytes in
    // the shorter stream the limit is 4 * 100 = 400 frames.
    const uint32_t frames = getSampleBlockFrames(payload.data(), payload.size());
    if (frames == 0)
        return kErrorNoAudioData;
    if (!channels.allocate(frames, true))
        return kErrorNotEnoughMemory;
    // The decoder gives 0 on damaged data; the buffers just allocated are then dropped instead of
    // being left unfilled.
    if (decodeSampleBlock(payload.data(), payload.size(), channels.pair(), frames) != frames) {
        channels.discard();
        return kErrorNoAudioData;
    }
    numFrames = frames;
    return nullptr;
}

const char* CWavFile::convertInterleaved(const std::vector<uint8_t>& payload)
{
    uint8_t* format = formatChunk.data() + kChunkHeaderBytes;
    const size_t formatBytes = formatChunk.size() - kChunkHeaderBytes;
    uint32_t blockAlign = read_u16le(format + 12);
    // A missing block align is worked out from depth and channels, 16 / 8 * 2 = 4 for 16-bit
    // stereo, and written back into the kept chunk. With no channels it stays 0 and is rejected
    // below.
    if (blockAlign == 0) {
        blockAlign = uint32_t(bitsPerSample / 8) * uint32_t(channelCount);
        write_u16le(format + 12, uint16_t(blockAlign));
    }
    uint16_t formatCode = read_u16le(format);
    if (formatCode == kTagExtensible && formatBytes >= kExtensiblePayload)
        formatCode = read_u16le(format + kExtensibleSubFormatOffset);
    const SampleFormat sampleFormat = chooseFormat(bitsPerSample, channelCount, blockAlign, formatCode);
    // Every sample taken from a frame must lie inside it.
    if (blockAlign == 0 || sampleFormat.bytesRead() > blockAlign)
        return kErrorFormatNotSupported;

    // The division drops an incomplete last frame: 1003 bytes at 4 per frame give 250 frames.
    const uint32_t frames = uint32_t(payload.size() / blockAlign);
    if (!channels.allocate(frames, true))
        return kErrorNotEnoughMemory;
    convertFrames(sampleFormat, payload.data(), blockAlign, frames, channels.left(), channels.right());
    numFrames = frames;
    return nullptr;
}

}  // namespace Core
