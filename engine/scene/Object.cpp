#include "engine/scene/Object.h"

#include <vector>

namespace tt {

namespace {
struct Registry {
  std::vector<uint32_t> generations{0};  // slot 0 is never used
  std::vector<uint32_t> freeSlots;
  size_t live = 0;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

ObjectId ObjectRegistry::Acquire() {
  auto& r = R();
  uint32_t index;
  if (!r.freeSlots.empty()) {
    index = r.freeSlots.back();
    r.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(r.generations.size());
    r.generations.push_back(0);
    // Every slot may come back at once (a panel torn down): releasing never grows the list.
    if (r.freeSlots.capacity() < r.generations.capacity()) r.freeSlots.reserve(r.generations.capacity());
  }
  uint32_t& g = r.generations[index];
  g = g + 1 == 0 ? 1 : g + 1;
  ++r.live;
  return {index, g};
}

void ObjectRegistry::Release(ObjectId id) {
  auto& r = R();
  if (!Alive(id)) return;
  uint32_t& g = r.generations[id.index];
  g = g + 1 == 0 ? 1 : g + 1;  // any Ref holding the old generation now reads empty
  r.freeSlots.push_back(id.index);
  --r.live;
}

bool ObjectRegistry::Alive(ObjectId id) {
  auto& r = R();
  return id.generation != 0 && id.index < r.generations.size() && r.generations[id.index] == id.generation;
}

size_t ObjectRegistry::LiveCount() { return R().live; }

Object::Object() : id_(ObjectRegistry::Acquire()) {}
Object::~Object() { ObjectRegistry::Release(id_); }

}  // namespace tt
