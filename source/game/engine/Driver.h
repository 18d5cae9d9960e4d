#pragma once

// The engine under the game's main object: it turns the host's update, draw and MIDI into calls
// on the scene list's current screen, and holds the host and the driver's own font handle.

#include "source/game/engine/IZapfield.h"
#include "source/game/engine/ZapfieldTypes.h"

namespace core2D {

class SceneControl;

class Driver : public Zapfield::IZapfield {
public:
    Driver();
    ~Driver() override;

    // Keeps the host, hands it to the scene list (every scene attached later inherits it) and
    // loads the driver's font. A derived game calls it first from its own init.
    void init(Zapfield::IZapfieldHost* newHost) override;
    void update(int ms) override;
    void draw(Zapfield::IDrawCallback* callback, int ms) override;
    // The channel is removed and a note-on of velocity 0 becomes a note-off before the current
    // scene sees the message.
    void midiMessage(const uint8_t* message) override;

    Zapfield::IZapfieldHost* host = nullptr;
    // The process-wide scene list; null after releaseDriver.
    SceneControl* sceneControl;
    Zapfield::FontHandle font = nullptr;

protected:
    // Stops the current scene and frees the driver's font; the scene list is no longer driven.
    void releaseDriver();
};

}  // namespace core2D
