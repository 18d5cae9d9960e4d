#pragma once

#include <cstdint>
#include <vector>

#include "libFX/ISample.h"

namespace Durovirev {

// One vinyl noise recording: a RIFF/WAVE image read from a stream and decoded once into two
// float channels, with the loop of its "smpl" chunk.
class CWavSample : public libFX::ISample {
public:
    CWavSample() = default;
    ~CWavSample() override = default;

    // 1 when the chunk walk ended (a cut-off chunk header still keeps what was decoded), 0 on a
    // fatal problem; getError says what happened.
    int32_t load(libFX::IDataStream* stream) override;

    // Null, or one of the fixed texts below.
    const char* getError() const { return error; }

    static constexpr const char* kUnexpectedEnd = "unexpected end of file";
    static constexpr const char* kFormatMissing = "Format chunk missing";
    static constexpr const char* kNotSupported = "Format is not supported";

private:
    enum class Step { kContinue, kStop, kFailed };

    int32_t walkChunks(libFX::IDataStream& stream);
    Step readChunk(libFX::IDataStream& stream, int64_t& remaining);
    Step readFormat(libFX::IDataStream& stream, uint32_t size);
    Step readData(libFX::IDataStream& stream, uint32_t size);
    Step readLoop(libFX::IDataStream& stream, uint32_t size);
    // Reads size bytes into body in steps, so a lying size never takes more memory than the
    // stream holds; false on a short read.
    static bool readBody(libFX::IDataStream& stream, uint32_t size, std::vector<uint8_t>& body);
    bool decode(const std::vector<uint8_t>& data);

    // The "fmt " chunk, header and body.
    std::vector<uint8_t> format;
    const char* error = nullptr;
};

}  // namespace Durovirev
