/*
 * Replaces global operator new and delete with versions built on malloc, aligned_alloc and free,
 * so that heap allocations can be counted and traced. The new operators go through Allocate or
 * AllocateAligned, which add one to the calling thread's count and then offer the size to Trace.
 * Trace writes only after StartAllocationTrace has opened the file and TraceAllocations has
 * switched the calling thread on. The file and the load base are shared by the process, while the
 * count and the switches belong to each thread.
 */
#include "engine/alloc/AllocationCount.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
thread_local int64_t t_allocations = 0;

// The trace writes with plain system calls into a stack buffer: it must not
// allocate itself.
int g_traceFd = -1;
thread_local bool t_tracing = false;
// Set while a line is being built: if backtrace or snprintf allocates, the nested Trace returns at
// once instead of recursing.
thread_local bool t_inTrace = false;
uintptr_t g_exeBase = 0;

// write may take only part of the text, so it loops; on an error the rest is dropped silently.
void Write(const char* text, size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(g_traceFd, text, n);
    if (put <= 0) return;
    text += put;
    n -= static_cast<size_t>(put);
  }
}

void Trace(std::size_t bytes) {
  if (!t_tracing || t_inTrace || g_traceFd < 0) return;
  t_inTrace = true;
  void* stack[28];
  const int depth = backtrace(stack, 28);
  // An entry is a space and at most 16 hex digits, within the 20 allowed per frame; the extra 32
  // hold the "A <bytes>" head and the newline.
  char line[28 * 20 + 32];
  int len = std::snprintf(line, sizeof line, "A %zu", bytes);
  // Frame 0 is Trace, 1 the allocator.
  for (int i = 2; i < depth && len < static_cast<int>(sizeof line) - 20; ++i)
    len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %lx",
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(stack[i]) - g_exeBase));
  line[len++] = '\n';
  Write(line, static_cast<size_t>(len));
  t_inTrace = false;
}

void* Allocate(std::size_t n) {
  ++t_allocations;
  Trace(n);
  // malloc(0) may return null, which operator new would take for a failure, so a zero size asks
  // for one byte.
  return std::malloc(n ? n : 1);
}

void* AllocateAligned(std::size_t n, std::align_val_t a) {
  ++t_allocations;
  Trace(n);
  // Rounds the size up: 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
  const auto align = static_cast<std::size_t>(a);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}
}  // namespace

namespace tt {
int64_t AllocationCount() { return t_allocations; }

bool StartAllocationTrace(const char* path) {
  if (g_traceFd >= 0) ::close(g_traceFd);
  g_traceFd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (g_traceFd < 0) return false;
  Dl_info info{};
  // Subtracting the module's load base makes the written addresses independent of where the system
  // loaded it.
  if (dladdr(reinterpret_cast<void*>(&Trace), &info) != 0) g_exeBase = reinterpret_cast<uintptr_t>(info.dli_fbase);
  // The first backtrace loads the unwinder, which allocates: do it now.
  void* warm[2];
  backtrace(warm, 2);
  return true;
}

void TraceAllocations(bool on) { t_tracing = on; }

// The text goes out as given, so the caller supplies the newline.
void MarkAllocationTrace(const char* line) {
  if (g_traceFd < 0) return;
  Write(line, std::strlen(line));
}
}  // namespace tt

// GCC pairs the inlined replacements with the library's own and warns wrongly.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = AllocateAligned(n, a)) return p;
  throw std::bad_alloc();
}
// free also releases memory from aligned_alloc, so the aligned forms below need nothing special.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
