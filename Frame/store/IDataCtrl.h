#pragma once
#include <string>

// What every store offers its writers: its key and a write of pending changes.
template <class T>
class IDataCtrl {
 public:
  virtual ~IDataCtrl() = default;
  virtual std::string path() const = 0;
  virtual void WriteData() = 0;
};
