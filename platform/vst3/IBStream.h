#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// A byte stream of the host's, which the plug-in's state is written to and read from.
class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

    // The counts, when asked for, say how many bytes actually moved.
    virtual tresult read(void* buffer, int32_t bytes, int32_t* bytesRead = nullptr) = 0;
    virtual tresult write(const void* buffer, int32_t bytes, int32_t* bytesWritten = nullptr) = 0;
    // The new position, when asked for, is written to *result.
    virtual tresult seek(int64_t position, int32_t mode, int64_t* result = nullptr) = 0;
    virtual tresult tell(int64_t* position) = 0;

    static constexpr FUID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};

protected:
    ~IBStream() = default;
};

}  // namespace vst3
