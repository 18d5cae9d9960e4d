/*
 * Records when blocks start and which engine the current thread is rendering. A Scope writes both;
 * isRendering compares the clock with the last start, and isOnAudioThread looks at the thread's
 * own pointer.
 */
#include "source/engine/RenderActivity.h"

#include <algorithm>
#include <chrono>

namespace {

thread_local const RenderActivity* renderingHere = nullptr;

int64_t nowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RenderActivity::Scope::Scope(RenderActivity& activity, int32_t frames, double sampleRate) : previous_(renderingHere)
{
    renderingHere = &activity;
    if (frames <= 0 || sampleRate <= 0.0)
        return;
    // 2048 frames at 48000 Hz give 128000 microseconds; 512 give 32000, which the clamp raises to
    // 50000.
    const auto blocks = static_cast<int64_t>(3.0e6 * frames / sampleRate);
    activity.nextBlockWithinMicroseconds_.store(std::clamp(blocks, kShortestWaitMicroseconds, kLongestWaitMicroseconds),
                                                std::memory_order_relaxed);
    activity.lastStartMicroseconds_.store(nowMicroseconds(), std::memory_order_relaxed);
}

// Restoring the former pointer instead of null keeps an outer scope marked when a nested one ends.
RenderActivity::Scope::~Scope() { renderingHere = previous_; }

bool RenderActivity::isRendering() const
{
    const int64_t since = nowMicroseconds() - lastStartMicroseconds_.load(std::memory_order_relaxed);
    return since <= nextBlockWithinMicroseconds_.load(std::memory_order_relaxed);
}

bool RenderActivity::isOnAudioThread() const { return renderingHere == this; }
