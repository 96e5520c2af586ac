#pragma once
// Reading the plug-in's JSON answers, and keeping what it sends out of the log
// except what is safe to show.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace TavroSDK {

// A callback's top-level object, every value as text: strings as they are, numbers
// as written in JSON (0 and "0" are the same code), null as "".
using CallbackDic = std::map<std::string, std::string>;

struct Util {
  // Longest piece of outside text a log line carries.
  static constexpr size_t kLogCap = 64;

  // The object of `data`, or nothing when it is absent or not a JSON object. Logs
  // the length and the keys, never the values.
  static std::optional<CallbackDic> DataParse(const std::string& data);
  // The same without logging.
  static std::optional<CallbackDic> ParseObject(const std::string& data);

  // The code (under `key`) of an answer, logged after `head`; "" (logged as invalid
  // data) when it has none. `dic` receives the answer's keys and values.
  static std::string AnswerCode(const std::string& data, const char* key, const std::string& head, CallbackDic& dic);
  // `dic[key]`, "" when absent.
  static std::string Get(const CallbackDic& dic, const std::string& key);
  // Outside text fit for a log line: at most kLogCap bytes (cut on a character
  // boundary, "…" appended), control characters as '?'.
  static std::string LogSafe(std::string_view text);
  // "{a, b, c}": the keys of `dic`, each LogSafe, at most 16.
  static std::string Keys(const CallbackDic& dic);
};

}  // namespace TavroSDK
