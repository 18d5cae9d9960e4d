#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// A byte stream of the host's, which the plug-in's state is written to and read from.
class IBStream : public FUnknown {
public:
    // The counts, when asked for, say how many bytes actually moved.
    virtual tresult read(void* buffer, int32_t bytes, int32_t* bytesRead = nullptr) = 0;
    virtual tresult write(const void* buffer, int32_t bytes, int32_t* bytesWritten = nullptr) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IBStream");

protected:
    ~IBStream() = default;
};

}  // namespace vst3
