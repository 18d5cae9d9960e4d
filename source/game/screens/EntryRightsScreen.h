#pragma once

// The game's screen for the consent to publish a score. It shows nothing of its own yet: the scene list
// starts, stops and feeds it like every screen.

#include <cstdint>

#include "source/game/engine/IScene2D.h"

namespace Zapfield {

class EntryRightsScreen : public core2D::IScene2D {
public:
    EntryRightsScreen();
    ~EntryRightsScreen() override;

    void start() override;
    void stop() override;
    void midiMessage(const uint8_t* message) override;
};

}  // namespace Zapfield
