/*
 * Reads a WAV stream in one pass and turns its data chunk into two float arrays owned by the
 * object. loadFromStream walks the chunks; readFormatChunk keeps the format bytes, which must come
 * first because readDataChunk has convert pick the sample layout from them. Both handlers report
 * through the shared message and a Step, and kFailed ends the load with 0. A stream cut off in a
 * chunk header still returns 1, so a caller must look at the message and the channels too.
 */
#include "source/files/CWavSample.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "CORE/LittleEndian.h"
#include "source/files/InterleavedFrames.h"
#include "source/files/SampleErrors.h"

namespace {

constexpr uint32_t kFormatPayloadBytes = 16;

// By the bits per sample alone: the format tag is not consulted.
Core::SampleFormat chooseFormat(int bits, int channels, uint32_t blockAlign) {
    using Core::SampleFormat;
    switch (bits) {
    case 8:
        return {SampleFormat::kUnsigned8, 1, 128.0, channels == 2};
    case 16:
        return {SampleFormat::kSigned16, 2, 32767.0, channels == 2};
    case 24:
        // 24-bit values in 4-byte containers are read as the other readers read them.
        if (blockAlign == 8) {
            return {SampleFormat::kSigned32, 4, 8388608.0, channels == 2};
        }
        return {SampleFormat::kSigned24, 3, 8388608.0, channels >= 2};
    case 32:
        return {SampleFormat::kFloat32, 4, 1.0, channels == 2};
    default:
        return {};
    }
}

uint32_t read32(const uint8_t* p) { return Core::read_le32(p); }

}  // namespace

CWavSample::~CWavSample() {
    freeChannels();
    delete[] formatChunk;
}

void CWavSample::freeChannels() {
    delete[] channels[0];
    delete[] channels[1];
    channels[0] = channels[1] = nullptr;
    frameCount = 0;
}

bool CWavSample::discard(Core::IStreamInterface& stream, uint32_t size) {
    uint8_t scratch[4096];
    while (size > 0) {
        // Pieces of at most 4096 bytes keep memory use independent of the stated size: 10000 is
        // read as 4096, 4096 and 1808.
        const int32_t want = static_cast<int32_t>(size < sizeof(scratch) ? size : sizeof(scratch));
        if (stream.read(scratch, want) != want) {
            return false;
        }
        size -= static_cast<uint32_t>(want);
    }
    return true;
}

int CWavSample::loadFromStream(Core::IStreamInterface* stream) {
    message = nullptr;
    uint8_t header[8] = {};
    if (stream == nullptr || stream->read(header, 8) < 4 || std::memcmp(header, "RIFF", 4) != 0) {
        message = Core::kErrorFormatNotSupported;
        return 0;
    }
    uint8_t wave[4];
    if (stream->read(wave, 4) != 4 || std::memcmp(wave, "WAVE", 4) != 0) {
        message = Core::kErrorFormatNotSupported;
        return 0;
    }
    // Widened before the subtraction, so a size below 4 turns negative and no chunk is read,
    // instead of wrapping to a huge budget.
    int64_t budget = static_cast<int64_t>(read32(header + 4)) - 4;
    while (budget > 0 && !stream->at_end()) {
        uint8_t chunk[8];
        if (stream->read(chunk, 8) != 8) {
            message = Core::kErrorUnexpectedEnd;
            return 1;
        }
        const uint32_t size = read32(chunk + 4);
        const uint32_t pad = size & 1;
        Step step = Step::kContinue;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            step = readFormatChunk(*stream, chunk, size);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            step = readDataChunk(*stream, size);
        } else if (std::memcmp(chunk, "smpl", 4) == 0) {
            // Reading the bytes, unlike a seek, shows whether they are all there. A sampler chunk
            // cut short fails the load, whereas an unknown chunk that cannot be skipped ends it
            // with 1.
            if (!discard(*stream, size)) {
                message = Core::kErrorUnexpectedEnd;
                step = Step::kFailed;
            }
        } else {
            // The stream counts in 32 bits: a larger skip can only pass its end.
            const uint64_t skip = static_cast<uint64_t>(size) + pad;
            if (skip > INT32_MAX || stream->seek(static_cast<int32_t>(skip), 1) < 0) {
                message = Core::kErrorUnexpectedEnd;
                return 1;
            }
        }
        if (step == Step::kFailed) {
            return 0;
        }
        // These three chunks consumed exactly their size, so the pad byte is still ahead; for
        // other chunks the skip covered it. The seek's result is ignored, so a missing pad after
        // the last chunk is no error.
        if (pad != 0 && (std::memcmp(chunk, "fmt ", 4) == 0 || std::memcmp(chunk, "data", 4) == 0 ||
                         std::memcmp(chunk, "smpl", 4) == 0)) {
            stream->seek(1, 1);
        }
        budget -= 8 + static_cast<int64_t>(size) + pad;
    }
    // Also reached without any data chunk; on a fresh object getLeft is then still null.
    return 1;
}

CWavSample::Step CWavSample::readFormatChunk(Core::IStreamInterface& stream, const uint8_t* header, uint32_t size) {
    // Dropped first, so a failure below leaves no format instead of the earlier one.
    delete[] formatChunk;
    formatChunk = nullptr;
    // A payload larger than the stream cannot arrive; it is refused before memory is taken.
    if (size > kFormatPayloadBytes && static_cast<int64_t>(size) > static_cast<int64_t>(stream.size())) {
        message = Core::kErrorUnexpectedEnd;
        return Step::kFailed;
    }
    // The unique_ptr frees the record on each early return; release hands it to the object once
    // all checks have passed.
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 8]);
    if (!record) {
        message = Core::kErrorNotEnoughMemory;
        return Step::kFailed;
    }
    std::memcpy(record.get(), header, 8);
    if (stream.read(record.get() + 8, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        message = Core::kErrorUnexpectedEnd;
        return Step::kFailed;
    }
    // Tested after the read, so a chunk that is both too short and cut off reports the unexpected
    // end.
    if (size < kFormatPayloadBytes) {
        message = Core::kErrorFormatNotSupported;
        return Step::kFailed;
    }
    bitsPerSample = Core::read_le16(record.get() + 8 + 14);
    formatChunk = record.release();
    return Step::kContinue;
}

CWavSample::Step CWavSample::readDataChunk(Core::IStreamInterface& stream, uint32_t size) {
    if (formatChunk == nullptr) {
        message = Core::kErrorFormatChunkMissing;
        return Step::kFailed;
    }
    // Compares with the whole stream, not with what is left of it, so a size that passes can still
    // come up short, which the read below catches. The test comes before the allocation, so an
    // impossible size takes no memory.
    if (static_cast<int64_t>(size) > static_cast<int64_t>(stream.size())) {
        message = Core::kErrorUnexpectedEnd;
        return Step::kFailed;
    }
    std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
    if (!payload) {
        message = Core::kErrorNotEnoughMemory;
        return Step::kFailed;
    }
    if (stream.read(payload.get(), static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        message = Core::kErrorUnexpectedEnd;
        return Step::kFailed;
    }
    if (const char* failure = convert(payload.get(), size)) {
        message = failure;
        return Step::kFailed;
    }
    return Step::kContinue;
}

const char* CWavSample::convert(const uint8_t* data, uint32_t size) {
    const uint8_t* format = formatChunk + 8;
    const int channelCount = Core::read_le16(format + 2);
    const uint32_t blockAlign = Core::read_le16(format + 12);
    const Core::SampleFormat sampleFormat = chooseFormat(bitsPerSample, channelCount, blockAlign);
    // A frame must hold every sample it claims, or the walk would read past the data.
    const uint32_t needed = sampleFormat.sampleBytes * static_cast<uint32_t>(channelCount > 0 ? channelCount : 1);
    if (blockAlign == 0 || blockAlign < needed) {
        return Core::kErrorFormatNotSupported;
    }
    // A depth without a layout gives 0 frames here, not an error. Otherwise an incomplete last
    // frame is dropped: 1003 bytes at 4 per frame give 250.
    const uint32_t frames = sampleFormat.kind == Core::SampleFormat::kNone ? 0 : size / blockAlign;
    float* left = new (std::nothrow) float[frames > 0 ? frames : 1]();
    float* right = new (std::nothrow) float[frames > 0 ? frames : 1]();
    if (left == nullptr || right == nullptr) {
        delete[] left;
        delete[] right;
        return Core::kErrorNotEnoughMemory;
    }
    Core::convertFrames(sampleFormat, data, blockAlign, frames, left, right);
    // The old channels are freed only now, so a failed conversion leaves them intact. The frame
    // count has to be set afterwards, because freeChannels zeroes it.
    freeChannels();
    channels[0] = left;
    channels[1] = right;
    frameCount = frames;
    return nullptr;
}
