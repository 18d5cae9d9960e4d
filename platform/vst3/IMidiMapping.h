#pragma once

#include <cstdint>

#include "platform/vst3/FUnknown.h"
#include "platform/vst3/IEditController.h"

namespace vst3 {

using CtrlNumber = int16_t;

// Controller numbers 0 to 127 are MIDI control changes; the two after them are channel pressure
// and pitch bend.
enum ControllerNumbers : CtrlNumber {
    kAfterTouch = 128,
    kPitchBend = 129,
    kCountCtrlNumber = 130,
};

// Tells the host which parameter stands for a MIDI controller of a channel.
class IMidiMapping : public FUnknown {
public:
    virtual tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, CtrlNumber controller,
                                                ParamID& id) = 0;

    static constexpr FUID iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};

protected:
    ~IMidiMapping() = default;
};

}  // namespace vst3
