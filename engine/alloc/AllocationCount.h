#pragma once
// The program's count of heap allocations. Linking tt_engine_alloc replaces the
// global operator new with one that adds one to a per-thread count; the report's
// frame figures, the benches and the tests' counters all read this one number.
#include <cstdint>

namespace tt {

// Calls to operator new made by this thread so far.
int64_t AllocationCount();

}  // namespace tt
