#pragma once
// The program's count of heap allocations. Linking tt_engine_alloc replaces the
// global operator new with one that adds one to a per-thread count; the report's
// frame figures, the benches and the tests' counters all read this one number.
#include <cstdint>

namespace tt {

// Calls to operator new made by this thread so far.
int64_t AllocationCount();

// Finding what allocates: while tracing is on, every operator new of the thread
// that started the trace writes "A <bytes> <addr> ..." to the trace file (its
// call stack as offsets into the executable), and marks add lines of their own.
// scripts/alloc-trace.py names the stacks. False if the file cannot be made.
bool StartAllocationTrace(const char* path);
void TraceAllocations(bool on);
void MarkAllocationTrace(const char* line);

}  // namespace tt
