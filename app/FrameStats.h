#pragma once
// Per-frame cost of a run, for the report: wall time from Begin() to End() (the
// frame's work, and in a window its swap), the heap allocations made in between
// (the game's per-frame paths should make none once warm), and the time between
// frame starts (pacing). The first frames (boot, first loads) are left out as warm-up.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace app {

class FrameStats {
 public:
  explicit FrameStats(double warmupSeconds = 2.0) : warmup_(warmupSeconds) {}
  void Begin();
  void End(double gameSeconds, bool levelInPlay = false);
  bool empty() const { return ms_.empty(); }
  double MedianMs() const;
  double PercentileMs(double p) const;
  double MaxMs() const;
  double IntervalPercentileMs(double p) const;
  int64_t AllocationsMax() const;
  double AllocationsMean() const;
  int64_t FramesWithAllocations() const;
  size_t frames() const { return ms_.size(); }
  int64_t playFrames() const { return playFrames_; }
  int64_t playFramesWithAllocations() const { return playFramesWithAllocs_; }
  int64_t playAllocationsMax() const { return playAllocsMax_; }
  int64_t playAllocations() const { return playAllocs_; }

 private:
  double warmup_;
  int64_t startAllocs_ = 0;
  int64_t startNs_ = 0, lastStartNs_ = 0;
  double intervalMs_ = 0;  // from the previous frame's start to this one's
  std::vector<double> ms_, intervals_;
  std::vector<int64_t> allocs_;
  int64_t playFrames_ = 0, playFramesWithAllocs_ = 0, playAllocsMax_ = 0, playAllocs_ = 0;
};

}  // namespace app
