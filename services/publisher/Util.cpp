/*
 * Turns a plug-in answer's JSON text into a flat map of strings, and pieces of that map into log
 * text. DataParse adds a length and a key list to the silent ParseObject; AnswerCode builds on
 * DataParse and Get. No state is kept between calls.
 */
#include "services/publisher/Util.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace TavroSDK {

namespace {
constexpr size_t kMaxLoggedKeys = 16;

std::string ValueText(const tt::Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  // Nested values stay as compact JSON text, e.g. [1,2]. The replace handler substitutes invalid
  // UTF-8, where the default one would throw.
  return v.dump(-1, ' ', false, tt::Json::error_handler_t::replace);
}
}  // namespace

std::optional<CallbackDic> Util::ParseObject(const std::string& data) {
  // With exceptions off, malformed text gives a discarded value instead of a throw.
  tt::Json j = tt::Json::parse(data, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  CallbackDic dic;
  for (auto& [k, v] : j.items()) dic[k] = ValueText(v);
  return dic;
}

std::optional<CallbackDic> Util::DataParse(const std::string& data) {
  Log::Debug("get callback data: " + std::to_string(data.size()) + " bytes");
  auto dic = ParseObject(data);
  if (dic) Log::Debug("解析的dic为:" + Keys(*dic));
  return dic;
}

std::string Util::AnswerCode(const std::string& data, const char* key, const std::string& head, CallbackDic& dic) {
  dic = DataParse(data).value_or(CallbackDic{});
  std::string code = Get(dic, key);
  Log::Debug(head + LogSafe(code));
  if (code.empty()) Log::DebugError("callback data invalid");
  return code;
}

std::string Util::Get(const CallbackDic& dic, const std::string& key) {
  auto it = dic.find(key);
  return it == dic.end() ? std::string() : it->second;
}

std::string Util::LogSafe(std::string_view text) {
  std::string out;
  size_t n = text.size();
  bool cut = n > kLogCap;
  if (cut) {
    n = kLogCap;
    // Never split a UTF-8 sequence: back up over continuation bytes.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  out.reserve(n + 3);
  for (size_t i = 0; i < n; ++i) {
    // Were char signed, UTF-8 bytes from 0x80 up would be negative and turn into '?' below.
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  if (cut) out += "…";
  return out;
}

std::string Util::Keys(const CallbackDic& dic) {
  std::string out = "{";
  size_t i = 0;
  for (const auto& [k, v] : dic) {
    // Tested before writing, so exactly 16 keys get no ellipsis.
    if (i == kMaxLoggedKeys) {
      out += ", …";
      break;
    }
    if (i++) out += ", ";
    out += LogSafe(k);
  }
  return out + "}";
}

}  // namespace TavroSDK
