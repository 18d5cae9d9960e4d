#pragma once

// The title screen's credits: a picture, nothing more.

#include "source/game/objects/StartScreenWindow.h"

namespace Zapfield {

class WindowCredits : public StartScreenWindow {
public:
    WindowCredits() = default;

    // Once: takes the host and loads the picture.
    void init(IZapfieldHost* newHost);

    void draw(IDrawCallback* callback, int ms) override;
    void onOpen() override {}
    void onClose() override {}

    // The title screen's name.
    void prepare(IZapfieldHost* newHost) { init(newHost); }
};

}  // namespace Zapfield
