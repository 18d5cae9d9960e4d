#pragma once

#include <vector>

namespace Ostra {

class IHostEventLoop;

// The event loop the host wrappers drive: the GUI layer installs its own when it is loaded
// (installHostEventLoop, platform/gui/window/), so that the wrappers know no window class.
// Without one (a headless host) an idle call does nothing and there is nothing to watch.
namespace HostEventLoop {

// Start-up only, before any host call; null removes it.
void install(IHostEventLoop* loop);
int idleFromHost();
std::vector<int> eventDescriptors();

}  // namespace HostEventLoop
}  // namespace Ostra
