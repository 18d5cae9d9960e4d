#pragma once

#include <cstdint>

namespace Merra {

// A key event in the VST virtual-key numbering; the layout of the VST2 key record.
struct CKeyCode {
    enum VirtualKey : uint8_t {
        kBackspace = 1,
        kTab = 2,
        kReturn = 4,
        kEscape = 6,
        kSpace = 7,
        kShift = 54,
        kControl = 55,
        kAlt = 56,
    };
    enum Modifier : uint8_t {
        kModShift = 1,
        kModAlt = 2,
        kModVst3Control = 4,
        kModControl = 8,
    };

    int32_t character = 0;  // 8-bit character code, 0 for none
    uint8_t virtualKey = 0;
    uint8_t modifiers = 0;
};

}  // namespace Merra
