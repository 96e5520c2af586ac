#pragma once
// Shared test support: a fixture that builds and tears down the whole process
// state, a simulated clock, and an allocation counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Log.h"

namespace tt::test {

// Each test starts from a fresh process: no objects, no singletons, no deployment
// settings, time at 0, preferences in memory, logging to the capture only.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs frames of `frameMs` (simulated clock) until `ms` of wall time passed.
  void RunFor(double ms, double frameMs = 25.0);
  void RunFrames(int n, double frameMs = 25.0);
  // Runs frames until `done` holds (true) or `wallSeconds` of real time have passed
  // (false): for work that other threads or processes finish, such as web requests.
  bool RunUntil(const std::function<bool()>& done, double wallSeconds = 5, double frameMs = 25.0);
  LogCapture log;
};

// A PNG of a header declaring `width` x `height` and an empty image: what a
// reader sees before it allocates the pixels.
std::string PngDeclaring(uint32_t width, uint32_t height);

// An EngineTest whose asset root is a fresh scratch folder the test fills.
class ScratchAssetsTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes `text` to `relativePath` under the scratch root (folders made as needed).
  void WriteAsset(const std::string& relativePath, const std::string& text);
  std::filesystem::path root_;

 private:
  std::string oldRoot_;
};

// Counts calls to the global operator new while alive (this thread).
class AllocationCounter {
 public:
  AllocationCounter();
  int64_t count() const;

 private:
  int64_t start_;
};

}  // namespace tt::test
