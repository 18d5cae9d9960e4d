#pragma once

#include <vector>

namespace Ostra {

// The GUI layer's event loop as the host wrappers drive it: a host's idle call (a VST2
// effEditIdle, a VST3 run-loop tick) pumps it, and a VST3 run loop watches its descriptors.
class IHostEventLoop {
public:
    virtual ~IHostEventLoop() = default;
    // Returns the number of things done.
    virtual int idleFromHost() = 0;
    // The file descriptors to watch, pumping when one is readable; empty when none can be.
    virtual std::vector<int> eventDescriptors() = 0;
};

}  // namespace Ostra
