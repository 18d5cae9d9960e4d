#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace Merra {

// Hands view changes from worker threads to the GUI thread for a view that may be destroyed
// first: the work is posted to the GUI event loop and runs there only while the owner lives.
class GuiHandOver {
public:
    GuiHandOver() = default;
    ~GuiHandOver() { revoke(); }
    GuiHandOver(const GuiHandOver&) = delete;
    GuiHandOver& operator=(const GuiHandOver&) = delete;

    // Any thread.
    void post(std::function<void()> work);
    // After it returns no posted work runs, and none is running on another thread.
    void revoke();

private:
    struct Token {
        std::recursive_mutex lock;  // work may end its owner, which revokes
        bool alive = true;
    };
    std::shared_ptr<Token> token_ = std::make_shared<Token>();
};

}  // namespace Merra
