#pragma once
// Base of the store managers: one record per store, read from the preference store
// on first use, changed in memory, and written back only when changed and asked to.
#include <optional>
#include <string>
#include <utility>

#include "Frame/store/IDataCtrl.h"
#include "Frame/store/JsonDataTool.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/prefs/Prefs.h"

template <class T, class U>
class DataCtrl : public tt::Singleton<T>, public IDataCtrl<T> {
 public:
  ~DataCtrl() override = default;

  // The record; read from the store on first access.
  virtual U& Data() {
    if (!_data) _data = JsonDataTool<U>::ReadJson(path());
    return *_data;
  }
  virtual void SetData(U value) { _data = std::move(value); }

  // The store's key; a manager that declares none uses the empty key.
  std::string path() const override { return {}; }

  void WriteData() override {
    Log::Debug(std::string(" 吊起 写数据 ") + (dataChange ? "True" : "False"));
    if (!dataChange) return;
    // A refused write keeps the change pending for the next write, and so does
    // one rolled back with the batch it was part of.
    if (!JsonDataTool<U>::WriteJson(path(), Data())) return;
    dataChange = false;
    tt::Prefs::OnRollback([this] { dataChange = true; });
  }

  // Back to a new player's record, written at once.
  virtual void ClearData() {
    _data = U{};
    dataChange = true;
    WriteData();
  }

  bool dataChange = false;

 protected:
  std::optional<U> _data;
};
