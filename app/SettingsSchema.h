#pragma once
// Every deployment setting the game reads, with its type and accepted range. A
// module that reads a new key lists it here; config/default.json loads without a
// warning against this list (a test holds it to that).
#include <vector>

#include "engine/core/Settings.h"

namespace app {

std::vector<tt::Settings::Rule> GameSettingRules();

}  // namespace app
