/*
 * Keeps one program-wide table of named getter and setter pairs, where the index of an entry is
 * the handle callers hold. Entries are replaced in place or appended and never removed, so an
 * index stays good once given out.
 */
#include "engine/anim/ColorChannels.h"

#include <vector>

namespace tt {

namespace {
struct Channel {
  std::string name;
  ColorChannels::Getter get;
  ColorChannels::Setter set;
};
// Code registrations (like the component factories), not game state.
std::vector<Channel>& Table() {
  // Built on first use, so a registration made during static initialisation elsewhere still finds
  // a constructed table.
  static std::vector<Channel> t;
  return t;
}
}  // namespace

int ColorChannels::Register(const std::string& name, Getter get, Setter set) {
  auto& t = Table();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].name == name) {
      t[i] = {name, std::move(get), std::move(set)};
      return static_cast<int>(i);
    }
  t.push_back({name, std::move(get), std::move(set)});
  return static_cast<int>(t.size() - 1);
}

int ColorChannels::Find(GameObject* obj) {
  if (!obj) return -1;
  auto& t = Table();
  Color c;
  // The colour read here is thrown away. When several getters accept the object, the earliest
  // registered wins.
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i].get && t[i].get(obj, c)) return static_cast<int>(i);
  return -1;
}

bool ColorChannels::Get(int channel, GameObject* obj, Color& out) {
  auto& t = Table();
  if (!obj || channel < 0 || channel >= static_cast<int>(t.size()) || !t[channel].get) return false;
  return t[channel].get(obj, out);
}

void ColorChannels::Set(int channel, GameObject* obj, const Color& c) {
  auto& t = Table();
  if (!obj || channel < 0 || channel >= static_cast<int>(t.size()) || !t[channel].set) return;
  t[channel].set(obj, c);
}

int ColorChannels::Count() { return static_cast<int>(Table().size()); }

}  // namespace tt
