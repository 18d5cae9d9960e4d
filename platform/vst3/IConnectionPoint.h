#pragma once

#include "platform/vst3/FUnknown.h"

namespace vst3 {

class IMessage;

// Connects a plug-in's processor and controller when they are two objects; the host calls
// connect on each with the other, or a proxy of it.
class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;

    static constexpr FUID iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};

protected:
    ~IConnectionPoint() = default;
};

}  // namespace vst3
