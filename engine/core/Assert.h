#pragma once
// Programming errors: a broken invariant of our own code (a slot freed twice, a
// handle used after its pool took it back, a dependency never wired). Debug
// builds stop at once with the condition and where it failed; release builds
// compile the check away and keep the caller's logged, non-crashing path. Bad
// content and bad input are never asserted: they are logged and skipped.

namespace tt {
[[noreturn]] void AssertFailed(const char* condition, const char* what, const char* file, int line);
}  // namespace tt

#ifdef NDEBUG
#define TT_ASSERT(cond) ((void)sizeof(!(cond)))
#define TT_ASSERT_MSG(cond, what) ((void)sizeof(!(cond)), (void)sizeof(what))
#else
#define TT_ASSERT(cond) ((cond) ? (void)0 : ::tt::AssertFailed(#cond, nullptr, __FILE__, __LINE__))
#define TT_ASSERT_MSG(cond, what) ((cond) ? (void)0 : ::tt::AssertFailed(#cond, (what), __FILE__, __LINE__))
#endif
