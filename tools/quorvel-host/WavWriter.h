#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvelhost {

// Writes a 32-bit float WAV file block by block: plain float format for one or two channels,
// the extensible format for more. The sizes in the header are filled in by close().
class WavWriter {
public:
    // The RIFF sizes are 32-bit; the header takes the rest.
    static constexpr uint64_t kLargestDataBytes = 0xFFFFFFFFull - 80;

    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, int32_t channels, int32_t sampleRate);
    // Interleaves frames of the given channel arrays (channels as opened).
    bool write(const float* const* channels, int32_t frames);
    bool close();
    const std::string& getError() const { return error_; }

    static uint64_t dataBytesFor(int64_t frames, int32_t channels) { return uint64_t(frames) * uint64_t(channels) * 4u; }

private:
    bool writeHeader(uint32_t dataBytes);
    bool fail(const std::string& message);

    std::FILE* file_ = nullptr;
    std::string path_;
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    uint64_t framesWritten_ = 0;
    std::vector<float> interleaved_;
    std::string error_;
};

}  // namespace quorvelhost
