#pragma once
// Typed rows from the "|" tables, loaded through the asset catalogue and cached per
// (row type, table key). The first request of a table is answered on a later frame,
// every request after that in the same call.
//
// Rows are shared: a row set handed to a callback stays valid for as long as the
// caller keeps its pointers, even when a second load of the same table replaces the
// cached set.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Frame/tables/TXTData.h"
#include "Frame/tables/TXTParse.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace Utils::Tables {

template <class T>
using RowPtr = std::shared_ptr<const T>;
template <class T>
using CsvReadDicCallBack = std::function<void(const std::map<int32_t, RowPtr<T>>&)>;
template <class T>
using CsvReadArrayCallBack = std::function<void(const std::vector<RowPtr<T>>&)>;
// Receives the row, or null when the table has no row of that ID.
template <class T>
using CsvReadSingleCallBack = std::function<void(RowPtr<T>)>;

// One parsed table: rows by ID and in file order.
template <class T>
struct TXTTable {
  std::map<int32_t, RowPtr<T>> byId;
  std::vector<RowPtr<T>> rows;
  RowPtr<T> Find(int32_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
};

// "Assets/AAAssets/DataTables/{0}.txt" filled with the table key.
inline std::string TableAssetKey(std::string_view tableKey) {
  return "Assets/AAAssets/DataTables/" + std::string(tableKey) + ".txt";
}

namespace detail {
std::string JoinCells(const std::vector<std::string_view>& cells);
void LogConversionError(std::string_view why, std::string_view typeName, const char* fieldType, const char* field,
                        std::string_view cell);

template <class T>
bool Convert(const typename TXTData::Field<T>::Member& member, T& row, std::string_view cell, std::string& why) {
  switch (member.index()) {
    case 0: return ParseInt(cell, row.*std::get<0>(member), why);
    case 1: return ParseFloat(cell, row.*std::get<1>(member), why);
    case 2: return ParseVector3(cell, row.*std::get<2>(member), why);
    case 3: return ParseColor(cell, row.*std::get<3>(member), why);
    default: row.*std::get<4>(member) = std::string(Trim(cell)); return true;
  }
}
}  // namespace detail

// Parses a whole table file into rows of T. Bad cells are logged and leave their
// field at its default; the row is kept.
template <class T>
std::shared_ptr<TXTTable<T>> ReadTextAssset(std::string_view text, const std::string& tableKey) {
  auto table = std::make_shared<TXTTable<T>>();
  const auto& fields = T::Fields();
  for (const RawRow& raw : ReadRawRows(text, tableKey)) {
    auto row = std::make_shared<T>();
    for (size_t j = 0; j < fields.size(); ++j) {
      std::string why;
      std::string_view cell;
      if (raw.cells.size() < j + 1) {
        Log::Debug(tableKey + "  " + std::to_string(raw.id) + "  " + detail::JoinCells(raw.cells));
        why = "row has no cell " + std::to_string(j) + " (" + std::to_string(raw.cells.size()) + " cells)";
      } else {
        cell = raw.cells[j];
        if (detail::Convert<T>(fields[j].member, *row, cell, why)) continue;
      }
      detail::LogConversionError(why, T::TypeName, TXTData::FieldTypeName(fields[j]), fields[j].name, cell);
    }
    table->byId.emplace(raw.id, row);
    table->rows.push_back(std::move(row));
  }
  return table;
}

// One load of one table, answered through its callbacks when the asset arrives.
template <class T>
class TXTDataTools : public std::enable_shared_from_this<TXTDataTools<T>> {
 public:
  using TablePtr = std::shared_ptr<const TXTTable<T>>;
  std::function<void(const TablePtr&)> CsvReadDicCallBack;  // the cache's store
  CsvReadArrayCallBack<T> CsvReadArrayCB;
  CsvReadSingleCallBack<T> CsvReadSingleCB;
  std::string path;
  std::string tableKey;
  int32_t singleID = -1;
  bool Single = false;

  void ReadTxtData(const std::string& key, std::function<void(const TablePtr&)> readCallBack,
                   CsvReadArrayCallBack<T> csvReadArrayCB) {
    CsvReadDicCallBack = std::move(readCallBack);
    CsvReadArrayCB = std::move(csvReadArrayCB);
    Start(key);
  }

  void ReadTxtSingleData(const std::string& key, std::function<void(const TablePtr&)> readCallBack,
                         CsvReadSingleCallBack<T> csvReadSingleCB, int32_t id) {
    CsvReadDicCallBack = std::move(readCallBack);
    CsvReadSingleCB = std::move(csvReadSingleCB);
    singleID = id;
    Single = true;
    Start(key);
  }

  void CallBack(const TablePtr& table) {
    if (auto cb = std::move(CsvReadDicCallBack)) cb(table);
    CsvReadDicCallBack = nullptr;
    if (auto cb = std::move(CsvReadArrayCB)) cb(table->rows);
    CsvReadArrayCB = nullptr;
    if (Single) {
      if (auto cb = std::move(CsvReadSingleCB)) cb(table->Find(singleID));
      CsvReadSingleCB = nullptr;
    }
  }

 private:
  void Start(const std::string& key) {
    tableKey = key;
    path = TableAssetKey(key);
    auto self = this->shared_from_this();
    tt::Assets::LoadAsync(path, [self](std::shared_ptr<const tt::LoadedAsset> asset) {
      if (!asset) return;  // the asset layer has reported it; no callback
      TablePtr table = ReadTextAssset<T>(asset->bytes, self->tableKey);
      asset.reset();  // the text is released as soon as it is parsed
      self->CallBack(table);
    });
  }
};

// The cached rows of one table.
template <class T>
class TXTDataCache {
 public:
  using TablePtr = std::shared_ptr<const TXTTable<T>>;
  TablePtr Datas;  // null until the first load completes

  void GetData(const std::string& filePath, CsvReadArrayCallBack<T> csvReadCB) {
    if (Datas) {
      if (csvReadCB) csvReadCB(Datas->rows);
      return;
    }
    auto tools = std::make_shared<TXTDataTools<T>>();
    tools->ReadTxtData(filePath, Store(), std::move(csvReadCB));
  }

  void GetSingleData(const std::string& filePath, int32_t id, CsvReadSingleCallBack<T> obj) {
    if (Datas) {
      if (obj) obj(Datas->Find(id));
      return;
    }
    auto tools = std::make_shared<TXTDataTools<T>>();
    tools->ReadTxtSingleData(filePath, Store(), std::move(obj), id);
  }

 private:
  std::function<void(const TablePtr&)> Store() {
    // The cache outlives no process reset; guard by generation so a late load
    // never writes into a cache of a torn-down process.
    const int gen = tt::ProcessState::Generation();
    return [this, gen](const TablePtr& t) {
      if (gen == tt::ProcessState::Generation()) Datas = t;
    };
  }
};

template <class T>
class TXTReadMgr : public tt::Singleton<TXTReadMgr<T>> {
 public:
  static constexpr std::string_view m_FilePath = "Assets/AAAssets/DataTables/{0}.txt";
  std::map<std::string, std::unique_ptr<TXTDataCache<T>>> Datas;

  static void GetData(const std::string& filePath, CsvReadArrayCallBack<T> csvReadCB = nullptr) {
    TXTReadMgr::Instance().Cache(filePath).GetData(filePath, std::move(csvReadCB));
  }
  static void GetSingleData(const std::string& filePath, int32_t id, CsvReadSingleCallBack<T> obj) {
    TXTReadMgr::Instance().Cache(filePath).GetSingleData(filePath, id, std::move(obj));
  }
  // The cached table, or null when it has not finished loading.
  static std::shared_ptr<const TXTTable<T>> Cached(const std::string& filePath) {
    auto& d = TXTReadMgr::Instance().Datas;
    auto it = d.find(filePath);
    return it == d.end() ? nullptr : it->second->Datas;
  }

  TXTDataCache<T>& Cache(const std::string& filePath) {
    auto& slot = Datas[filePath];
    if (!slot) slot = std::make_unique<TXTDataCache<T>>();
    return *slot;
  }
};

}  // namespace Utils::Tables
