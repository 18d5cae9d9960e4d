/*
 * Builds a float WAV file in which the header is written twice: with a data size of zero on
 * opening, and with the real size on closing. In between, blocks are interleaved and appended
 * while the frames are counted. The first error is kept until the next open and stops close from
 * completing the header, so a failed file still states no data.
 */
#include "tools/quorvel-host/WavWriter.h"

#include <cerrno>
#include <cstring>

namespace quorvelhost {

namespace {

constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The float sub-format identifier of the extensible format.
constexpr uint8_t kFloatSubFormat[16] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                         0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Low byte first, as RIFF requires; higher bits are dropped. Through put32, 48000 (0xBB80) becomes
// 80 BB 00 00.
void put16(std::vector<uint8_t>& bytes, uint32_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

void put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

void putTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

}  // namespace

WavWriter::~WavWriter()
{
    // Nobody sees the result here, so callers that need to know whether the file is complete must
    // call close themselves.
    if (file_)
        close();
}

bool WavWriter::open(const std::string& path, int32_t channels, int32_t sampleRate)
{
    if (file_)
        close();
    error_.clear();
    // The header holds the channel count in 16 bits, hence the upper limit.
    if (channels <= 0 || channels > 0xFFFF || sampleRate <= 0)
        return fail("cannot write a WAV file of " + std::to_string(channels) + " channels at " +
                    std::to_string(sampleRate) + " Hz");
    path_ = path;
    channels_ = channels;
    sampleRate_ = sampleRate;
    framesWritten_ = 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return fail("cannot create '" + path + "': " + std::strerror(errno));
    // Reserves the header's space. Its length depends on the channel count alone, so close can
    // overwrite it without touching the samples.
    return writeHeader(0);
}

bool WavWriter::write(const float* const* channels, int32_t frames)
{
    if (!file_)
        return fail("no WAV file is open");
    if (frames <= 0)
        return true;
    // Tested before anything is written, so a refused block leaves the file and the frame count as
    // they were.
    if (dataBytesFor(int64_t(framesWritten_) + frames, channels_) > kLargestDataBytes)
        return fail("'" + path_ + "' would grow beyond the 4 GiB a WAV file can hold");
    interleaved_.resize(size_t(frames) * size_t(channels_));
    for (int32_t frame = 0; frame < frames; ++frame)
        for (int32_t channel = 0; channel < channels_; ++channel)
            interleaved_[size_t(frame) * size_t(channels_) + size_t(channel)] = channels[channel][frame];
    if (std::fwrite(interleaved_.data(), sizeof(float), interleaved_.size(), file_) != interleaved_.size())
        return fail("cannot write '" + path_ + "': " + std::strerror(errno));
    framesWritten_ += uint64_t(frames);
    return true;
}

bool WavWriter::close()
{
    // Closing again is harmless and reports whether an error was recorded.
    if (!file_)
        return error_.empty();
    bool ok = error_.empty();
    const uint64_t dataBytes = dataBytesFor(int64_t(framesWritten_), channels_);
    if (ok && std::fseek(file_, 0, SEEK_SET) != 0)
        ok = fail("cannot finish '" + path_ + "': " + std::strerror(errno));
    if (ok)
        ok = writeHeader(static_cast<uint32_t>(dataBytes));
    // The file is closed even after an error. Buffered samples may reach the disk only now, so a
    // failure here counts too.
    if (std::fclose(file_) != 0 && ok)
        ok = fail("cannot finish '" + path_ + "': " + std::strerror(errno));
    file_ = nullptr;
    return ok;
}

bool WavWriter::writeHeader(uint32_t dataBytes)
{
    const bool extensible = channels_ > 2;
    // The header is 58 bytes long in the plain format and 80 in the extensible one, the amount
    // kLargestDataBytes sets aside.
    const uint32_t formatBytes = extensible ? 40 : 18;
    const uint32_t bytesPerFrame = uint32_t(channels_) * 4u;
    std::vector<uint8_t> header;
    putTag(header, "RIFF");
    // RIFF size: everything after these eight bytes.
    put32(header, 4 + (8 + formatBytes) + (8 + 4) + 8 + dataBytes);
    putTag(header, "WAVE");
    putTag(header, "fmt ");
    put32(header, formatBytes);
    put16(header, extensible ? kFormatExtensible : kFormatFloat);
    put16(header, uint32_t(channels_));
    put32(header, uint32_t(sampleRate_));
    put32(header, uint32_t(sampleRate_) * bytesPerFrame);
    put16(header, bytesPerFrame);
    put16(header, 32);
    if (extensible) {
        // Bytes that follow in the format chunk: 2 for the valid bits, 4 for the speakers and 16
        // for the sub-format.
        put16(header, 22);
        put16(header, 32);  // valid bits
        put32(header, 0);   // no speaker positions: the channels are the plug-in's output pairs
        header.insert(header.end(), std::begin(kFloatSubFormat), std::end(kFloatSubFormat));
    } else {
        put16(header, 0);
    }
    // Non-PCM formats carry the frame count in a fact chunk.
    putTag(header, "fact");
    put32(header, 4);
    // For example, 4000 data bytes in stereo are 500 frames of 8 bytes.
    put32(header, bytesPerFrame ? dataBytes / bytesPerFrame : 0);
    putTag(header, "data");
    put32(header, dataBytes);
    if (std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        return fail("cannot write '" + path_ + "': " + std::strerror(errno));
    return true;
}

bool WavWriter::fail(const std::string& message)
{
    // Later errors are often consequences of the first, so its message is kept.
    if (error_.empty())
        error_ = message;
    return false;
}

}  // namespace quorvelhost
