#include "services/publisher/EventLog.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Files.h"

namespace fs = std::filesystem;

namespace TavroSDK {

EventLog::EventLog(std::string path, size_t maxBytes, int files)
    : path_(std::move(path)), maxBytes_(std::max<size_t>(maxBytes, 1)), files_(std::max(files, 1)) {}

std::string EventLog::RotatedPath(int i) const {
  fs::path p(path_);
  return (p.parent_path() / (p.stem().string() + "." + std::to_string(i) + p.extension().string())).string();
}

bool EventLog::Open() {
  if (out_.is_open()) return true;
  tt::Files::EnsureDir(fs::path(path_).parent_path().string());
  std::error_code ec;
  size_ = fs::is_regular_file(path_, ec) ? static_cast<size_t>(fs::file_size(path_, ec)) : 0;
  out_.open(path_, std::ios::binary | std::ios::app);
  return out_.is_open();
}

void EventLog::Rotate() {
  out_.close();
  std::error_code ec;
  if (files_ == 1) {
    fs::remove(path_, ec);
  } else {
    fs::remove(RotatedPath(files_ - 1), ec);
    for (int i = files_ - 2; i >= 1; --i) fs::rename(RotatedPath(i), RotatedPath(i + 1), ec);
    fs::rename(path_, RotatedPath(1), ec);
  }
  size_ = 0;
}

bool EventLog::Append(std::string_view line) {
  if (!Open()) return false;
  const size_t bytes = line.size() + 1;
  if (size_ > 0 && size_ + bytes > maxBytes_) {
    Rotate();
    if (!Open()) return false;
  }
  out_ << line << '\n';
  out_.flush();
  if (!out_) {
    out_.close();
    return false;
  }
  size_ += bytes;
  return true;
}

}  // namespace TavroSDK
