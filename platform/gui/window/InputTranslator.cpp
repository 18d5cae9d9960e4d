#include "platform/gui/window/InputTranslator.h"

#include <algorithm>
#include <cstdlib>

namespace gui {

namespace {

int16_t clamp16(int v)
{
    return int16_t(std::clamp(v, -32768, 32767));
}

uint32_t bitOfButton(uint32_t button)
{
    switch (button) {
    case 1: return kButtonLeft;
    case 2: return kButtonMiddle;
    case 3: return kButtonRight;
    case 8: return kButtonFourth;
    case 9: return kButtonFifth;
    default: return 0;
    }
}

struct KeyRange {
    uint32_t first, last;
    uint8_t key;  // of first; the range counts up
};

// X keysyms (X11/keysymdef.h values) to Windows virtual keys.
constexpr KeyRange kKeys[] = {
    {0xff08, 0xff09, 0x08},  // BackSpace, Tab
    {0xff0b, 0xff0b, 0x0C},  // Clear
    {0xff0d, 0xff0d, 0x0D},  // Return
    {0xff8d, 0xff8d, 0x0D},  // KP_Enter
    {0xff13, 0xff13, 0x13},  // Pause
    {0xff14, 0xff14, 0x91},  // Scroll_Lock
    {0xff1b, 0xff1b, 0x1B},  // Escape
    {0x0020, 0x0020, 0x20},  // space
    {0xff55, 0xff56, 0x21},  // Prior, Next
    {0xff57, 0xff57, 0x23},  // End
    {0xff50, 0xff50, 0x24},  // Home
    {0xff51, 0xff54, 0x25},  // Left, Up, Right, Down
    {0xff60, 0xff60, 0x29},  // Select
    {0xff61, 0xff61, 0x2C},  // Print
    {0xff62, 0xff62, 0x2B},  // Execute
    {0xff63, 0xff63, 0x2D},  // Insert
    {0xffff, 0xffff, 0x2E},  // Delete
    {0xff6a, 0xff6a, 0x2F},  // Help
    {0x0030, 0x0039, 0x30},  // 0 to 9
    {0x0041, 0x005a, 0x41},  // A to Z
    {0x0061, 0x007a, 0x41},  // a to z
    {0xffb0, 0xffb9, 0x60},  // KP_0 to KP_9
    {0xffaa, 0xffaf, 0x6A},  // KP_Multiply, Add, Separator, Subtract, Decimal, Divide
    {0xffbe, 0xffc9, 0x70},  // F1 to F12
    {0xff7f, 0xff7f, 0x90},  // Num_Lock
    {0xffe1, 0xffe1, 0x10},  // Shift_L
    {0xffe2, 0xffe2, 0x10},  // Shift_R
    {0xffe3, 0xffe3, 0x11},  // Control_L
    {0xffe4, 0xffe4, 0x11},  // Control_R
    {0xffe9, 0xffe9, 0x12},  // Alt_L
    {0xffea, 0xffea, 0x12},  // Alt_R
    {0xff95, 0xff95, 0x24},  // KP_Home
    {0xff96, 0xff99, 0x25},  // KP_Left, Up, Right, Down
    {0xff9a, 0xff9b, 0x21},  // KP_Prior, KP_Next
    {0xff9c, 0xff9c, 0x23},  // KP_End
    {0xff9d, 0xff9d, 0x0C},  // KP_Begin
    {0xff9e, 0xff9f, 0x2D},  // KP_Insert, KP_Delete
};

}  // namespace

uint8_t virtualKeyOfKeysym(uint32_t keysym)
{
    for (const KeyRange& range : kKeys)
        if (keysym >= range.first && keysym <= range.last)
            return uint8_t(range.key + (keysym - range.first));
    return 0;
}

uint32_t modifierBits(uint32_t xState)
{
    return ((xState & kXShiftMask) ? kModifierShift : 0) | ((xState & kXControlMask) ? kModifierControl : 0) |
           ((xState & kXMod1Mask) ? kModifierAlt : 0);
}

uint32_t buttonBits(uint32_t xState)
{
    return ((xState & kXButton1Mask) ? kButtonLeft : 0) | ((xState & kXButton2Mask) ? kButtonMiddle : 0) |
           ((xState & kXButton3Mask) ? kButtonRight : 0);
}

std::optional<GuiEvent> InputTranslator::translate(const RawInput& input)
{
    GuiEvent event;
    event.x = clamp16(input.x);
    event.y = clamp16(input.y);
    event.screenX = clamp16(input.rootX);
    event.screenY = clamp16(input.rootY);
    event.alt = (input.state & kXMod1Mask) != 0;
    const uint32_t held = buttonBits(input.state) | modifierBits(input.state);
    switch (input.type) {
    case RawInput::kButtonPress:
        if (input.button == 4 || input.button == 5) {
            event.kind = EventKind::kWheel;
            event.wheel = input.button == 4 ? 120 : -120;
            event.buttons = modifierBits(input.state);
            return event;
        }
        if (!bitOfButton(input.button))
            return std::nullopt;
        event.kind = EventKind::kMouseDown;
        event.buttons = held | bitOfButton(input.button);
        // Same button within the time and distance: a double click; a third click starts over.
        if (armed_ && input.button == lastButton_ && input.timeMs - lastTime_ <= kDoubleClickMs &&
            std::abs(input.x - lastX_) <= kDoubleClickDistance && std::abs(input.y - lastY_) <= kDoubleClickDistance) {
            event.buttons |= kDoubleClick;
            armed_ = false;
        } else {
            armed_ = true;
            lastButton_ = input.button;
            lastTime_ = input.timeMs;
            lastX_ = input.x;
            lastY_ = input.y;
        }
        return event;
    case RawInput::kButtonRelease:
        if (!bitOfButton(input.button))
            return std::nullopt;
        event.kind = EventKind::kMouseUp;
        event.buttons = held & ~bitOfButton(input.button);
        return event;
    case RawInput::kMotion:
        event.kind = EventKind::kMouseMove;
        event.buttons = held;
        return event;
    case RawInput::kLeave:
        event.kind = EventKind::kMouseLeave;
        event.buttons = held;
        return event;
    case RawInput::kKeyPress:
    case RawInput::kKeyRelease:
        event.kind = input.type == RawInput::kKeyPress ? EventKind::kKeyDown : EventKind::kKeyUp;
        event.virtualKey = virtualKeyOfKeysym(input.keysym);
        event.buttons = modifierBits(input.state);
        return event;
    }
    return std::nullopt;
}

}  // namespace gui
