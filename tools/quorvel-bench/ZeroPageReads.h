#pragma once

#include <cstdint>

namespace quorvelbench {

// KiB of this process's writable private memory that maps the shared zero page: pages read
// and never written. A kernel that answers read faults with a page of their own makes them
// resident, so they add to the peak memory there. -1 when page frames cannot be read (the
// kernel shows them to privileged processes only).
int64_t zeroPageMappedKiB();

}  // namespace quorvelbench
