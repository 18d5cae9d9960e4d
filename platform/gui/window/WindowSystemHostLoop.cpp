#include "platform/gui/window/WindowSystemHostLoop.h"

#include "framework/HostEventLoop.h"
#include "platform/gui/window/WindowSystem.h"

namespace gui {

int WindowSystemHostLoop::idleFromHost() { return activeWindowSystem().idleFromHost(); }

std::vector<int> WindowSystemHostLoop::eventDescriptors() { return activeWindowSystem().eventDescriptors(); }

}  // namespace gui

namespace {

gui::WindowSystemHostLoop windowSystemLoop;
// Installed while the module loads, before any host call; a static library keeps this object
// only when something names installHostEventLoop (cmake/QuorvelTargets.cmake).
const bool hostEventLoopInstalled = (installHostEventLoop(), true);

}  // namespace

void installHostEventLoop() { Ostra::HostEventLoop::install(&windowSystemLoop); }
