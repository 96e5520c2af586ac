/*
 * Gathers the run's outcome, the stats and JSON parts held in tt::RunStats and the engine's
 * counters into one JSON file; stats set after the call are not in it.
 */
#include "app/Report.h"


#include "engine/app/Engine.h"
#include "engine/app/RunStats.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace app {

bool WriteReport(const std::string& path, const RunTotals& t) {
  tt::OrderedJson j;
  j["result"] = t.result;
  for (auto& [k, v] : tt::RunStats::All()) std::visit([&](const auto& x) { j[k] = x; }, v);
  for (auto& [k, text] : tt::RunStats::AllJson()) {
    // With exceptions off, malformed text yields a discarded value, so one bad part is logged and
    // left out while the rest is still reported.
    tt::OrderedJson part = tt::OrderedJson::parse(text, nullptr, false);
    if (part.is_discarded()) {
      Log::DebugError("report: part " + k + " is not JSON");
      continue;
    }
    j[k] = std::move(part);
  }
  // Assigned after the stats and parts, so these replace an entry of the same name.
  j["frames"] = tt::Engine::Get().frames();
  j["physics_steps"] = tt::Engine::Get().physicsSteps();
  j["game_seconds"] = tt::Time::time();
  j["wall_seconds"] = t.wallSeconds;
  j["errors_logged"] = tt::Logger::ErrorCount();
  j["warnings_logged"] = tt::Logger::WarningCount();
  if (!tt::Files::WriteFileAtomic(path, j.dump(2) + "\n")) {
    Log::DebugError("cannot write report " + path);
    return false;
  }
  return true;
}

}  // namespace app
