#pragma once
// The engine's JSON value types. Layers above the engine use these names, so the
// library behind them stays an engine detail. `OrderedJson` keeps keys in
// insertion order (saved records keep their fields in declaration order).
#include <nlohmann/json.hpp>

namespace tt {
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;
}  // namespace tt

#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace tt {
// Parses `text` after checking that arrays and objects nest at most `maxDepth`
// deep: nesting is what hostile files use to exhaust the stack of everything that
// walks a document recursively. On failure returns a discarded value and sets
// `error` ("nested deeper than N", "malformed JSON").
Json ParseJsonNested(std::string_view text, int maxDepth, std::string& error);

// A colour written as "#RRGGBB", "#RRGGBBAA" (the "#" optional) or [r, g, b(, a)]
// in 0..1. False, leaving `out` alone, for anything else.
bool ReadColor(const Json& j, Color& out);
}  // namespace tt
