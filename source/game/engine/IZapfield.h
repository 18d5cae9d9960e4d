#pragma once

// The game as the editor's game view sees it: made by createZapfieldInstance, started once
// with the host, then advanced, drawn and fed MIDI until the host releases it. The host makes
// these calls one at a time.

#include <cstdint>

namespace Zapfield {

class IDrawCallback;
class IZapfieldHost;

class IZapfield {
public:
    virtual ~IZapfield();
    // Once, right after creation.
    virtual void init(IZapfieldHost* host) = 0;
    // Deletes the game; nothing may call it afterwards.
    virtual void release();
    // ms since the previous update (the GUI timer thread).
    virtual void update(int ms) = 0;
    // ms since the previous paint; the callback is valid during this call only (GUI thread).
    virtual void draw(IDrawCallback* callback, int ms) = 0;
    // Four bytes: the status byte with its channel, data 1, data 2 and a fourth byte.
    virtual void midiMessage(const uint8_t* message) = 0;
};

}  // namespace Zapfield
