#pragma once
// Definitions behind JsonDataTool<T>. Included only where the codec is
// instantiated, so the JSON library stays out of the store headers.
#include <cstdint>
#include <limits>
#include "engine/core/Json.h"
#include <string>
#include <vector>

#include "Frame/store/JsonDataTool.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace jsonrecord {

// ordered_json keeps keys in insertion order, so the text follows the field list.
using Json = tt::OrderedJson;

// Records can grow large (the event queue holds up to thousands of entries): a
// log line keeps the text's first kLoggedBytes and says how long it is.
constexpr size_t kLoggedBytes = 1024;
inline std::string Logged(const std::string& text) {
  if (text.size() <= kLoggedBytes) return text;
  size_t cut = kLoggedBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

template <class R>
concept Record = requires(R& r) { R::Fields(r, [](const char*, auto&) {}); };

inline Json Encode(int32_t v) { return v; }
inline Json Encode(int64_t v) { return v; }
inline Json Encode(const std::string& v) { return v; }
template <Record R>
Json Encode(const R& r);
template <class E>
Json Encode(const std::vector<E>& list) {
  Json a = Json::array();
  for (const E& e : list) a.push_back(Encode(e));
  return a;
}
template <Record R>
Json Encode(const R& r) {
  Json o = Json::object();
  R::Fields(r, [&](const char* name, const auto& field) { o[name] = Encode(field); });
  return o;
}

// Each Decode leaves `out` untouched and returns false when the value has another type.
template <class I>
bool DecodeInteger(const Json& j, I& out) {
  if (j.is_number_unsigned()) {
    uint64_t u = j.get<uint64_t>();
    out = u > static_cast<uint64_t>(std::numeric_limits<I>::max()) ? std::numeric_limits<I>::max()
                                                                    : static_cast<I>(u);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t v = j.get<int64_t>();
    if (v > static_cast<int64_t>(std::numeric_limits<I>::max())) v = std::numeric_limits<I>::max();
    if (v < static_cast<int64_t>(std::numeric_limits<I>::min())) v = std::numeric_limits<I>::min();
    out = static_cast<I>(v);
    return true;
  }
  return false;
}
inline bool Decode(const Json& j, int32_t& out) { return DecodeInteger(j, out); }
inline bool Decode(const Json& j, int64_t& out) { return DecodeInteger(j, out); }
inline bool Decode(const Json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
template <Record R>
bool Decode(const Json& j, R& r);
// A list of the wrong type keeps its default; elements of the wrong type are dropped.
template <class E>
bool Decode(const Json& j, std::vector<E>& out) {
  if (!j.is_array()) return false;
  std::vector<E> list;
  list.reserve(j.size());
  for (const Json& item : j) {
    E e{};
    if (Decode(item, e)) list.push_back(std::move(e));
  }
  out = std::move(list);
  return true;
}
template <Record R>
bool Decode(const Json& j, R& r) {
  if (!j.is_object()) return false;
  R::Fields(r, [&](const char* name, auto& field) {
    auto it = j.find(name);
    if (it != j.end()) Decode(*it, field);
  });
  return true;
}

}  // namespace jsonrecord

template <class T>
std::string JsonDataTool<T>::ToJson(const T& record) {
  // Replace rather than throw on text that is not UTF-8.
  return jsonrecord::Encode(record).dump(-1, ' ', false, tt::OrderedJson::error_handler_t::replace);
}

template <class T>
bool JsonDataTool<T>::FromJson(const std::string& text, T& record, std::string& error) {
  jsonrecord::Json j;
  try {
    j = jsonrecord::Json::parse(text);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  if (!j.is_object()) {
    error = std::string("a record must be a JSON object, not ") + j.type_name();
    return false;
  }
  T parsed = record;
  jsonrecord::Decode(j, parsed);
  record = std::move(parsed);
  return true;
}

template <class T>
bool JsonDataTool<T>::WriteJson(const std::string& _path, const T& jsonData) {
  std::string text = ToJson(jsonData);
  Log::Debug("Path :" + _path + "Str:" + jsonrecord::Logged(text));
  if (!tt::Prefs::SetString(_path, text)) {
    Log::DebugError("Path :" + _path + " could not be written; the change stays pending");
    return false;
  }
  return true;
}

template <class T>
T JsonDataTool<T>::ReadJson(const std::string& _path) {
  T data{};
  std::string text = tt::Prefs::GetString(_path);
  Log::Debug("Path :" + _path + "Str:" + jsonrecord::Logged(text));
  if (text.empty()) return data;
  std::string error;
  if (FromJson(text, data, error)) return data;
  Log::DebugError(error + " 错误的字符串解析 :\n" + jsonrecord::Logged(text));
  // Keep the first unreadable text: a later bad one must not bury the original.
  const std::string badKey = _path + ".bad";
  if (!tt::Prefs::HasKey(badKey)) {
    if (tt::Prefs::SetString(badKey, text))
      Log::Warning("Path :" + _path + " unreadable text kept under " + badKey);
    else
      Log::DebugError("Path :" + _path + " unreadable text could not be kept under " + badKey);
  }
  return data;
}
