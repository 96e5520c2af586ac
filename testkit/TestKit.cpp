/*
 * Gives each test a reset process with a fixed random seed and moves the engine frame by frame at
 * the step the test asks for. The scratch folder fixture runs the base setup first and the base
 * teardown last, because it saves the asset root the base has set and puts it back. The remaining
 * helpers write assets there, build tiny PNGs and count allocations as the difference of two
 * readings.
 */
#include "testkit/TestKit.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <unistd.h>
#include <thread>

#include "engine/alloc/AllocationCount.h"
#include "engine/app/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/scene/Scene.h"

namespace tt::test {

void EngineTest::SetUp() {
  ProcessState::Reset();
  Settings::Clear();
  Logger::SetConsole(false);
  Logger::SetEnabled(true);
  Logger::ResetCounts();
  Random::InitState(12345);
  Files::SetAssetRoot(Files::DefaultAssetRoot(nullptr));
}

void EngineTest::TearDown() {
  ProcessState::Reset();
  Settings::Clear();
  Logger::SetConsole(true);
}

void EngineTest::RunFrames(int n, double frameMs) {
  for (int i = 0; i < n; ++i) Engine::Get().RunFrame(frameMs / 1000.0);
}

bool EngineTest::RunUntil(const std::function<bool()>& done, double wallSeconds, double frameMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
  while (!done()) {
    // The deadline is tested between frames, so one slow frame can overrun it. A condition that
    // already holds runs no frame at all.
    if (std::chrono::steady_clock::now() > end) return false;
    Engine::Get().RunFrame(frameMs / 1000.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void EngineTest::RunFor(double ms, double frameMs) {
  // Rounds up to whole frames: 60 ms at 25 ms runs three, at t = 0, 25 and 50. The 1e-9 keeps
  // rounding in the sum from adding a frame.
  for (double t = 0; t + 1e-9 < ms; t += frameMs) Engine::Get().RunFrame(frameMs / 1000.0);
}

std::string PngDeclaring(uint32_t width, uint32_t height) {
  auto be32 = [](std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  auto chunk = [&](const std::string& body) {  // type and data
    // The length leaves out the four type bytes while the checksum covers them: the IHDR body is
    // 17 bytes and declares 13.
    be32(png, static_cast<uint32_t>(body.size() - 4));
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : body) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    png += body;
    be32(png, ~crc);
  };
  std::string ihdr = "IHDR";
  be32(ihdr, width);
  be32(ihdr, height);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
  chunk(ihdr);
  chunk("IDAT");
  chunk("IEND");
  return png;
}

void ScratchAssetsTest::SetUp() {
  EngineTest::SetUp();
  oldRoot_ = Files::AssetRoot();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  root_ = std::filesystem::temp_directory_path() /
          ("tt_assets_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_);
  Files::SetAssetRoot(root_.string());
}

void ScratchAssetsTest::TearDown() {
  Files::SetAssetRoot(oldRoot_);
  std::error_code ec;
  // The error code form keeps a folder that cannot be removed from throwing out of teardown.
  std::filesystem::remove_all(root_, ec);
  EngineTest::TearDown();
}

void ScratchAssetsTest::WriteAsset(const std::string& relativePath, const std::string& text) {
  std::filesystem::path p = root_ / relativePath;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

AllocationCounter::AllocationCounter() : start_(AllocationCount()) {}
int64_t AllocationCounter::count() const { return AllocationCount() - start_; }

}  // namespace tt::test
