#pragma once

// The game's main object: at init it loads the shared palette and font, takes the high-score
// settings, registers the ten screens and shows the title screen; the driver under it runs the
// current screen. Released by the host, it deletes its screens.

#include "source/game/engine/Driver.h"

namespace Zapfield {

class Main : public core2D::Driver {
public:
    Main();
    // Stops the current screen, frees the shared font and deletes every screen.
    ~Main() override;

    void init(IZapfieldHost* newHost) override;
};

}  // namespace Zapfield

// The module's factory of the game, exported under this name: a new Main, or null when memory
// runs out.
extern "C" __attribute__((visibility("default"))) Zapfield::IZapfield* createZapfieldInstance();
