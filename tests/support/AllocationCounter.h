#pragma once

// Counts the allocations made through operator new while a counter is alive. Linking this into a
// test executable replaces the global operator new and delete (malloc and free underneath).

namespace testsupport {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;
};

}  // namespace testsupport
