#pragma once

// The one input and window event record of the window layer, in the Win32 terms the GUI
// framework's window procedure maps.

#include <cstdint>

namespace gui {

enum class EventKind : uint8_t {
    kMouseDown,
    kMouseUp,
    kMouseMove,
    kWheel,
    kMouseLeave,
    kKeyDown,
    kKeyUp,
    kPaint,  // left, top, right, bottom: the damage to repaint
    kSize,   // right, bottom: the new size
    kFocusIn,
    kFocusOut,
    kClose,  // the window manager's close button of a top-level window
};

// Button and modifier bits, as Win32 mouse messages carry them.
constexpr uint32_t kButtonLeft = 0x2;
constexpr uint32_t kButtonMiddle = 0x4;
constexpr uint32_t kButtonRight = 0x8;
constexpr uint32_t kModifierShift = 0x10;
constexpr uint32_t kModifierControl = 0x20;
constexpr uint32_t kModifierAlt = 0x40;
constexpr uint32_t kButtonFourth = 0x100;
constexpr uint32_t kButtonFifth = 0x200;
constexpr uint32_t kDoubleClick = 0x400;

struct GuiEvent {
    EventKind kind = EventKind::kMouseMove;
    int16_t x = 0, y = 0;  // window pixels
    uint32_t buttons = 0;  // the bits above: held after a press, left after a release
    bool alt = false;
    uint8_t virtualKey = 0;  // Windows virtual key of key events
    int32_t wheel = 0;       // in 1/120 of a notch, positive away from the user
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t screenX = 0, screenY = 0;  // the pointer events' point in screen pixels
};

}  // namespace gui
