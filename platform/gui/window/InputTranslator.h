#pragma once

// Turns X11-style input (button numbers, modifier masks, keysyms, server times) into event
// records; shared by the X11 window system and the fake, which replays the same input.

#include <cstdint>
#include <optional>

#include "platform/gui/window/GuiEvent.h"

namespace gui {

// X11 modifier and button masks of an event's state.
constexpr uint32_t kXShiftMask = 1u << 0;
constexpr uint32_t kXControlMask = 1u << 2;
constexpr uint32_t kXMod1Mask = 1u << 3;  // alt
constexpr uint32_t kXMod2Mask = 1u << 4;  // num lock
constexpr uint32_t kXButton1Mask = 1u << 8;
constexpr uint32_t kXButton2Mask = 1u << 9;
constexpr uint32_t kXButton3Mask = 1u << 10;
constexpr uint32_t kXButton4Mask = 1u << 11;
constexpr uint32_t kXButton5Mask = 1u << 12;

struct RawInput {
    enum Type : uint8_t { kButtonPress, kButtonRelease, kMotion, kLeave, kKeyPress, kKeyRelease };
    Type type = kMotion;
    int x = 0, y = 0;
    uint32_t state = 0;   // masks held before the event
    uint32_t button = 0;  // 1 left, 2 middle, 3 right, 4/5 wheel, 8/9 fourth/fifth
    uint32_t keysym = 0;  // of key events
    uint64_t timeMs = 0;
    int rootX = 0, rootY = 0;  // the point in screen pixels
};

// Windows virtual key of an X keysym, 0 for none.
uint8_t virtualKeyOfKeysym(uint32_t keysym);
// Win32 modifier bits of an X state.
uint32_t modifierBits(uint32_t xState);
// Win32 button bits of an X state's button masks.
uint32_t buttonBits(uint32_t xState);

class InputTranslator {
public:
    static constexpr uint64_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 4;

    // The event of the input; none for input that makes no event (a wheel release).
    std::optional<GuiEvent> translate(const RawInput& input);

private:
    uint32_t lastButton_ = 0;
    uint64_t lastTime_ = 0;
    int lastX_ = 0, lastY_ = 0;
    bool armed_ = false;  // a first click waits for its second
};

}  // namespace gui
