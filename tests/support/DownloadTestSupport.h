#pragma once

// Helpers of the download tests: resource bytes whose pieces cannot be mistaken for each other,
// a completion call that a test can wait for, and a file's bytes as text.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace testsupport {

// A seeded byte sequence without a short period, so a misplaced or repeated piece shows.
inline std::string downloadPattern(size_t count, uint32_t seed = 12345)
{
    std::string bytes(count, '\0');
    uint32_t state = seed;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts completion calls; callback() may be copied onto any thread.
class CompletionSignal {
public:
    std::function<void()> callback()
    {
        return [state = state_] {
            std::lock_guard<std::mutex> hold(state->mutex);
            ++state->calls;
            state->at = std::chrono::steady_clock::now();
            state->changed.notify_all();
        };
    }
    // True once a call came (gives up after 20 s).
    bool wait() const
    {
        std::unique_lock<std::mutex> hold(state_->mutex);
        return state_->changed.wait_for(hold, std::chrono::seconds(20), [this] { return state_->calls > 0; });
    }
    int calls() const
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        return state_->calls;
    }
    std::chrono::steady_clock::time_point at() const
    {
        std::lock_guard<std::mutex> hold(state_->mutex);
        return state_->at;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int calls = 0;
        std::chrono::steady_clock::time_point at;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace testsupport
