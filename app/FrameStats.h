#pragma once
// Per-frame cost of a run, for the report: wall time of each frame's RunFrame and
// the heap allocations made during it (the game's per-frame paths should make none
// once warm). The first frames (boot, first loads) are left out as warm-up.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace app {

class FrameStats {
 public:
  explicit FrameStats(double warmupSeconds = 2.0) : warmup_(warmupSeconds) {}
  void Begin();
  void End(double gameSeconds);
  bool empty() const { return ms_.empty(); }
  double MedianMs() const;
  double PercentileMs(double p) const;
  double MaxMs() const;
  int64_t AllocationsMax() const;
  double AllocationsMean() const;
  int64_t FramesWithAllocations() const;
  size_t frames() const { return ms_.size(); }

  // Heap allocations made by this thread so far (counted by the app's operator new).
  static int64_t AllocationCount();

 private:
  double warmup_;
  int64_t startAllocs_ = 0;
  int64_t startNs_ = 0;
  std::vector<double> ms_;
  std::vector<int64_t> allocs_;
};

}  // namespace app
