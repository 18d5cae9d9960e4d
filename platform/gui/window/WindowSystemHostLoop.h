#pragma once

#include "framework/IHostEventLoop.h"

namespace gui {

// The host wrappers' event loop: the active window system's pump and descriptors.
class WindowSystemHostLoop : public Ostra::IHostEventLoop {
public:
    int idleFromHost() override;
    std::vector<int> eventDescriptors() override;
};

}  // namespace gui

// Installs the window system's loop for the host wrappers; runs by itself at start-up.
void installHostEventLoop();
