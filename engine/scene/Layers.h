#pragma once
// The engine's named layers and masks.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace tt {

class Layers {
 public:
  static constexpr int Default = 0;
  static constexpr int UI = 5;
  static constexpr int HideUI = 8;
  static constexpr int Effect3D = 9;
  static constexpr int Entity = 10;
  static constexpr int Chain = 11;

  // -1 for a name the engine does not know.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  static uint32_t GetMask(std::initializer_list<const char*> names);
  static constexpr uint32_t Everything = 0xFFFFFFFFu;
};

}  // namespace tt
