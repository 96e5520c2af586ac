#pragma once
// A bounded log of JSON lines on disk: when the current file would grow past its
// limit it becomes "<name>.1" (the older ones move up, the oldest is dropped), so
// the log never takes more than files × maxBytes.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace TavroSDK {

class EventLog {
 public:
  // `path` is the current file ("dir/events.jsonl"); `files` counts it and the
  // rotated ones (at least 1).
  EventLog(std::string path, size_t maxBytes, int files);

  // Appends one line (a newline is added). False when it could not be written.
  bool Append(std::string_view line);
  const std::string& path() const { return path_; }
  // The path of rotated file `i` (1 is the newest).
  std::string RotatedPath(int i) const;

 private:
  void Rotate();
  bool Open();
  std::string path_, folder_;
  std::vector<std::string> rotated_;  // RotatedPath(1) on
  size_t maxBytes_;
  int files_;
  char buffer_[4096];
  std::ofstream out_;
  size_t size_ = 0;
};

}  // namespace TavroSDK
