#pragma once

#include <cstdint>
#include <mutex>

namespace os {

// A critical section: re-entrant for its owning thread, spinning briefly before it blocks.
class CriticalSection {
public:
    // The low 24 bits are the spin count; the high bits are flags Linux has no use for.
    explicit CriticalSection(uint32_t spinCount);
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    void leave();
    bool tryEnter();

    uint32_t getSpinCount() const { return spinCount_; }

private:
    std::recursive_mutex mutex_;
    uint32_t spinCount_;
};

}  // namespace os
