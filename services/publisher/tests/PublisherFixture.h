/*
 * Gives each test a scratch directory, empty settings, a plug-in and the bridge's managers, then
 * removes the directory. The plug-in goes in before InitSDK, so the managers never start against
 * the platform's own. The desktop variant swaps the factory afterwards and reads the event log
 * back from disk.
 */
#pragma once
// A fresh process with the recording plug-in, a scratch data directory, and the
// bridge's managers on "TavroSDKManager".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "engine/core/Files.h"
#include "engine/core/Settings.h"
#include "services/publisher/DesktopTavroSDKPlug.h"
#include "services/publisher/TavroSDKManager.h"
#include "services/publisher/tests/RecordingTavroSDKPlug.h"
#include "testkit/TestKit.h"

class PublisherTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name keep tests that run side by side out of each other's files.
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tt-publisher-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    // A run that was cut short may have left files under the same name.
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    tt::Files::SetDataDir(dataDir_.string());
    tt::Settings::Clear();
    fake = TavroSDK::test::RecordingTavroSDKPlug::Install();
    TavroSDK::TavroSDKManager::InitSDK();
  }
  void TearDown() override {
    EngineTest::TearDown();
    tt::Settings::Clear();
    std::filesystem::remove_all(dataDir_);
  }
  // One frame: queued answers are delivered, timers tick.
  void Frame(double ms = 25) { RunFrames(1, ms); }
  std::string DataDir() const { return dataDir_.string(); }

  TavroSDK::test::RecordingTavroSDKPlug* fake = nullptr;

 private:
  std::filesystem::path dataDir_;
};

// The same with the desktop plug-in, whose event log is read back.
class DesktopPlugTest : public PublisherTest {
 protected:
  void SetUp() override {
    PublisherTest::SetUp();
    // From here calls go to the desktop plug-in, so `fake` no longer sees them.
    TavroSDK::TavroSDKPlug::SetFactory(&TavroSDK::TavroSDKPlug::CreatePlatformPlug);
  }
  std::string LogDir() const { return DataDir() + "/" + TavroSDK::DesktopTavroSDKPlug::kLogFolder; }
  std::vector<std::string> LogLines(const std::string& file = TavroSDK::DesktopTavroSDKPlug::kLogFile) const {
    std::vector<std::string> lines;
    // A missing file reads as empty text and gives no lines.
    std::string text = tt::Files::ReadFile(LogDir() + "/" + file).value_or("");
    // Only text ended by a newline counts: "a\nb" gives just "a".
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(text.substr(at, nl - at));
    return lines;
  }
};
