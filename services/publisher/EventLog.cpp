/*
 * Appends lines to a size-limited file and moves full files along numbered names. Append drives
 * it: it opens the file if needed, rotates when the next line would pass the limit, then writes
 * and flushes. size_ mirrors the length of the current file, so it must change together with the
 * stream.
 */
#include "services/publisher/EventLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Files.h"

namespace fs = std::filesystem;

namespace TavroSDK {

EventLog::EventLog(std::string path, size_t maxBytes, int files)
    : path_(std::move(path)), maxBytes_(std::max<size_t>(maxBytes, 1)), files_(std::max(files, 1)) {
  folder_ = fs::path(path_).parent_path().string();
  for (int i = 1; i < files_; ++i) rotated_.push_back(RotatedPath(i));
}

std::string EventLog::RotatedPath(int i) const {
  fs::path p(path_);
  return (p.parent_path() / (p.stem().string() + "." + std::to_string(i) + p.extension().string())).string();
}

bool EventLog::Open() {
  if (out_.is_open()) return true;
  // The stream writes through a buffer of its own, so opening again after a
  // rotation allocates nothing; the folder is made when the file cannot be opened.
  const auto open = [this] {
    out_.clear();
    out_.rdbuf()->pubsetbuf(buffer_, sizeof buffer_);
    out_.open(path_, std::ios::binary | std::ios::app);
    return out_.is_open();
  };
  if (!open() && (!tt::Files::EnsureDir(folder_) || !open())) return false;
  out_.seekp(0, std::ios::end);
  const auto end = out_.tellp();
  size_ = end > 0 ? static_cast<size_t>(end) : 0;
  return true;
}

void EventLog::Rotate() {
  out_.close();
  if (files_ == 1) {
    std::remove(path_.c_str());
  } else {
    std::remove(rotated_.back().c_str());
    // Oldest first, so that the target name is free: with three files, .1 becomes .2 before the
    // current file becomes .1.
    for (size_t i = rotated_.size() - 1; i >= 1; --i) std::rename(rotated_[i - 1].c_str(), rotated_[i].c_str());
    std::rename(path_.c_str(), rotated_.front().c_str());
  }
  size_ = 0;
}

bool EventLog::Append(std::string_view line) {
  if (!Open()) return false;
  const size_t bytes = line.size() + 1;
  // With a limit of 100 and 95 bytes held, a 5-character line needs 6 and rotates; an empty file
  // takes a line of any length.
  if (size_ > 0 && size_ + bytes > maxBytes_) {
    Rotate();
    if (!Open()) return false;
  }
  out_ << line << '\n';
  out_.flush();
  if (!out_) {
    // Closed so that the next Append opens afresh and measures the file again.
    out_.close();
    return false;
  }
  size_ += bytes;
  return true;
}

}  // namespace TavroSDK
