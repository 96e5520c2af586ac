// Random bytes as a settings file, checked against the game's own settings list:
// refused or loaded, never crashing on nesting, types or numbers, and every key
// read afterwards the way the game reads it.
#include "app/SettingsSchema.h"
#include "engine/core/Settings.h"
#include "fuzz/FuzzKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  static const auto rules = [] {
    auto s = app::GameSettingRules();
    tt::Settings::Declare(s);
    return s;
  }();
  tt::Settings::Clear();
  tt::Settings::LoadText(std::string(fuzz::Text(data, size)));
  for (const auto& rule : rules) {
    tt::Settings::GetString(rule.key);
    tt::Settings::GetInt(rule.key);
    tt::Settings::GetDouble(rule.key);
    tt::Settings::GetBool(rule.key);
  }
  return 0;
}
