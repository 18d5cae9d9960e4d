#pragma once

#include <mutex>
#include <utility>

namespace os {

// A replaceable function of a platform layer (a fake a test installs, or what the GUI layer brings),
// swapped and read from any thread. Empty means the layer's own behaviour.
template <typename Function>
class InstallableFunction {
public:
    void install(Function replacement)
    {
        std::lock_guard<std::mutex> guard(lock);
        function = std::move(replacement);
    }

    // Only when nothing is installed; true when it was.
    bool installIfEmpty(Function replacement)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (function)
            return false;
        function = std::move(replacement);
        return true;
    }

    // A copy, so that the caller runs it without holding the lock.
    Function get() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return function;
    }

private:
    mutable std::mutex lock;
    Function function;
};

}  // namespace os
