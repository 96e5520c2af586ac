/*
 * Measures frames between Begin() and End() and sums them up on request. Begin() stores the
 * starting time and allocation count, and End() subtracts them, so the two must be called in
 * pairs. The play counters are updated before the warm-up check and so include early frames, while
 * the sample vectors behind the percentiles, maxima and means do not.
 */
#include "app/FrameStats.h"

#include "engine/alloc/AllocationCount.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace app {

namespace {
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void FrameStats::Begin() {
  startAllocs_ = tt::AllocationCount();
  startNs_ = NowNs();
  // The first frame has no predecessor, so its interval is 0 and End() does not store it.
  intervalMs_ = lastStartNs_ ? static_cast<double>(startNs_ - lastStartNs_) / 1e6 : 0;
  lastStartNs_ = startNs_;
}

void FrameStats::End(double gameSeconds, bool levelInPlay) {
  // Both differences are taken first, so the bookkeeping below is not charged to the frame.
  int64_t ns = NowNs() - startNs_;
  int64_t allocs = tt::AllocationCount() - startAllocs_;
  if (levelInPlay) {
    ++playFrames_;
    playFramesWithAllocs_ += allocs > 0;
    playAllocsMax_ = std::max(playAllocsMax_, allocs);
    playAllocs_ += allocs;
  }
  if (gameSeconds < warmup_) return;
  if (ms_.capacity() == ms_.size()) {
    // Grow outside the counted window so the sample itself is not counted.
    ms_.reserve(ms_.size() * 2 + 1024);
    allocs_.reserve(allocs_.size() * 2 + 1024);
    intervals_.reserve(intervals_.size() * 2 + 1024);
  }
  ms_.push_back(static_cast<double>(ns) / 1e6);
  allocs_.push_back(allocs);
  if (intervalMs_ > 0) intervals_.push_back(intervalMs_);
}

namespace {
// Takes the samples by value because nth_element reorders them. The rank is rounded to the nearest
// index: with 5 samples, p = 95 gives 0.95 * 4 + 0.5 = 4.3, so index 4.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}
}  // namespace

double FrameStats::PercentileMs(double p) const { return Percentile(ms_, p); }
double FrameStats::IntervalPercentileMs(double p) const { return Percentile(intervals_, p); }

double FrameStats::MedianMs() const { return PercentileMs(50); }
double FrameStats::MaxMs() const { return ms_.empty() ? 0 : *std::max_element(ms_.begin(), ms_.end()); }
int64_t FrameStats::AllocationsMax() const { return allocs_.empty() ? 0 : *std::max_element(allocs_.begin(), allocs_.end()); }
double FrameStats::AllocationsMean() const {
  return allocs_.empty() ? 0 : static_cast<double>(std::accumulate(allocs_.begin(), allocs_.end(), int64_t{0})) / static_cast<double>(allocs_.size());
}
int64_t FrameStats::FramesWithAllocations() const {
  return std::count_if(allocs_.begin(), allocs_.end(), [](int64_t a) { return a > 0; });
}

}  // namespace app
