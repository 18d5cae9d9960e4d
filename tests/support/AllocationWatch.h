#pragma once

// Measures how much heap a piece of code asks for, through the address sanitizer's
// allocation hooks, so that tests can bound what a reader allocates for a hostile input.

#include <cstddef>

namespace testsupport {

// Counts what is allocated from construction on. Frees are not subtracted, so the total is an
// upper bound on the heap the watched code held at once. Allocations of every thread count.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // False in builds without the address sanitizer: nothing is measured there.
    static bool available();
    size_t totalBytes() const;
    // The largest single block asked for while watching.
    size_t largestBlock() const;
};

}  // namespace testsupport
