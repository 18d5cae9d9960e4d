#pragma once

// The title screen's power-up instructions: a picture with one box of each power-up kind
// blinking in place, each labelled to its right.

#include <vector>

#include "source/game/objects/PowerUp.h"
#include "source/game/objects/StartScreenWindow.h"

namespace Zapfield {

class WindowInstruction : public StartScreenWindow {
public:
    // The twelve legend boxes, named with their instruction labels.
    WindowInstruction();
    ~WindowInstruction() override;

    // Once: takes the host, loads the picture and adopts the boxes, which stop moving.
    void init(IZapfieldHost* newHost);

    void draw(IDrawCallback* callback, int ms) override;
    void onOpen() override {}
    void onClose() override {}

    // The title screen's name.
    void prepare(IZapfieldHost* newHost) { init(newHost); }

    std::vector<PowerUp*> powerUps;
};

}  // namespace Zapfield
