#pragma once

// A record of what each module dispatcher did, from its construction on: every test program
// that links this installs the recording listener before its first test. The record holds the
// parameter setters ("setAmpParam" with instance and row, "setShuffle" in millionths, ...),
// "rebuildRoutingTable", the module activations, "finishVoice" (pool position), "setSustain"
// "applyPresetState" and "releaseGlobalNotes".

#include <atomic>
#include <cstdint>
#include <functional>

#include "support/CallRecord.h"

class CModuleDispatcher;
struct voice_t;

namespace testsupport {

// The dispatcher's record; the test fails when no record is left for it.
CallRecord& dispatcherCalls(const CModuleDispatcher& dispatcher);

// Counts every time one dispatcher does the operation while the counter lives (one at a time):
// unlike the record, which keeps only the latest calls, it misses none however many other
// operations come between, as a whole preset load's rows do.
class OperationCounter {
public:
    OperationCounter(const CModuleDispatcher& dispatcher, const char* operation);
    ~OperationCounter();
    OperationCounter(const OperationCounter&) = delete;
    OperationCounter& operator=(const OperationCounter&) = delete;

    int32_t count() const { return count_.load(std::memory_order_acquire); }
    // Called by the process's listener.
    void heard(const CModuleDispatcher& dispatcher, const char* operation);

private:
    const CModuleDispatcher& dispatcher_;
    const char* operation_;
    std::atomic<int32_t> count_{0};
};

// Hears every oscillator row any dispatcher applies, with the voices it reaches, while it lives
// (one at a time); on the thread that applies the row.
class OscillatorRowObserver {
public:
    using Heard = std::function<void(int32_t oscillator, int32_t row, voice_t* const* voices, int32_t count)>;
    explicit OscillatorRowObserver(Heard heard);
    ~OscillatorRowObserver();
    OscillatorRowObserver(const OscillatorRowObserver&) = delete;
    OscillatorRowObserver& operator=(const OscillatorRowObserver&) = delete;

private:
    Heard heard_;
};

}  // namespace testsupport
