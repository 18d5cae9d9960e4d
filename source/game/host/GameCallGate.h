#pragma once

// The lock every call into the game takes, shared with what may outlive the game view (a text
// entry, a request's reply): they call the game only while the gate is open, and the view
// closes it as it releases the game.

#include <mutex>

namespace Merra {

struct GameCallGate {
    std::mutex lock;
    bool open = true;  // under lock
};

}  // namespace Merra
