#pragma once

#include <functional>
#include <memory>

namespace Merra {

// Work for the GUI loop that runs only while its owner lives, for an owner that is made and
// destroyed on the GUI thread. Unlike GuiHandOver it holds no lock while the work runs, so the
// work may take the engine's locks, which come before a frame's, although owners are destroyed
// under a frame lock.
class GuiLoopPost {
public:
    GuiLoopPost() = default;
    // A copy posts for itself: what the original posted does not run for it.
    GuiLoopPost(const GuiLoopPost&) {}
    GuiLoopPost& operator=(const GuiLoopPost&) { return *this; }

    // Any thread.
    void post(std::function<void()> work);
    // GUI thread: what was posted before does not run.
    void revoke() { alive_ = std::make_shared<char>(); }

private:
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace Merra
