#pragma once

// The base of the game's screens. The scene list shows one screen at a time as its only child,
// starts it when it becomes current, stops it before switching away, hands it the MIDI messages
// and deletes it through this base.

#include <cstdint>

#include "source/game/engine/Object2D.h"

namespace core2D {

class IScene2D : public Object2D {
public:
    IScene2D();
    ~IScene2D() override;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Kept in its place among the screens' operations; no screen overrides it and nothing calls it.
    virtual void reserved();
    // Four bytes: the status with the channel bits cleared (0x80 note-off, a note-on of velocity
    // 0 included, 0x90 note-on, 0xB0 controller, 0xE0 pitch bend), data 1, data 2, and a fourth
    // byte passed through.
    virtual void midiMessage(const uint8_t* message) = 0;
};

}  // namespace core2D
