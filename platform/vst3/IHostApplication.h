#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The host context a component is initialised with answers this with the host's name.
class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;

    static constexpr FUID iid = FUID::fromName("vst3.IHostApplication");

protected:
    ~IHostApplication() = default;
};

}  // namespace vst3
