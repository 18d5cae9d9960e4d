#pragma once

// Counts the allocations made through operator new while a counter is alive. Linking this into a
// test executable replaces the global operator new and delete (malloc and free underneath).

namespace testsupport {

class AllocationCounter {
public:
    enum class Threads { kEvery, kThisOne };
    // kThisOne counts only the allocations of the thread that makes the counter (and ends it).
    explicit AllocationCounter(Threads which = Threads::kEvery);
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;

private:
    Threads which_;
};

}  // namespace testsupport
