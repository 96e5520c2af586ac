#include "engine/core/ProcessState.h"

#include <vector>

namespace tt {

namespace {
std::vector<std::function<void()>>& Teardowns() {
  static std::vector<std::function<void()>> t;
  return t;
}
int g_generation = 0;
}  // namespace

void ProcessState::OnReset(std::function<void()> teardown) { Teardowns().push_back(std::move(teardown)); }

void ProcessState::Reset() {
  // A teardown may register more (a destructor touching another singleton): loop.
  auto& t = Teardowns();
  while (!t.empty()) {
    auto fn = std::move(t.back());
    t.pop_back();
    fn();
  }
  ++g_generation;
}

int ProcessState::Generation() { return g_generation; }

}  // namespace tt
