#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

// The host context a component is initialised with answers this with the host's name, and
// makes host objects (messages, attribute lists) for the plug-in.
class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** object) = 0;

    static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};

protected:
    ~IHostApplication() = default;
};

}  // namespace vst3
