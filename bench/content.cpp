// Start-up cost of the content: parsing every table and layout, and the whole
// content check (tables, templates, scenes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "game/content/ContentCheck.h"

namespace {

// TT_ASSET_ROOT wins when set. Otherwise the path comes from where this source was compiled:
// dropping the file name and then "bench" leaves the directory that holds "assets".
std::string AssetRoot() {
  if (const char* r = std::getenv("TT_ASSET_ROOT")) return r;
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
}

// The key is the path below DataTables without its extension, so DataTables/Tables/Items.txt has
// the key "Tables/Items". ParseAny picks the row type by it.
struct TableText {
  std::string key;
  std::string text;
};

// Every table file, read once up front so the bench measures parsing only.
std::vector<TableText> LoadAll() {
  std::vector<TableText> out;
  namespace fs = std::filesystem;
  fs::path root = fs::path(AssetRoot()) / "DataTables";
  for (auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".txt") continue;
    auto rel = fs::relative(e.path(), root).replace_extension("").string();
    out.push_back({rel, *tt::Files::ReadFile(e.path().string())});
  }
  return out;
}

// Returns the row count so that each parse has a result the benchmark can consume.
template <class T>
size_t Parse(const TableText& t) {
  return Utils::Tables::ReadTextAssset<T>(t.text, t.key)->rows.size();
}

// Picks the row type for a table by its key. A key that matches no line is parsed as TLogData, so
// a new table with its own row type needs a line here, or it is measured with the wrong one.
size_t ParseAny(const TableText& t) {
  using namespace TXTData;
  const std::string& k = t.key;
  // rfind with position 0 can match only at the start, which makes this a prefix test: every
  // layout under MapDataTables shares one row type.
  if (k.rfind("MapDataTables/", 0) == 0) return Parse<TLevelPos>(t);
  if (k == "Tables/Items") return Parse<TItems>(t);
  if (k == "Tables/Sounds") return Parse<TSounds>(t);
  if (k == "Tables/Videos") return Parse<TVideos>(t);
  if (k == "Tables/Balls") return Parse<TBalls>(t);
  if (k == "Tables/Levels") return Parse<TLevels>(t);
  if (k == "Tables/Obstacles") return Parse<TObstacle>(t);
  if (k == "Tables/Rocks") return Parse<TRockData>(t);
  if (k == "Tables/HitScore") return Parse<THitScore>(t);
  if (k == "Tables/ScoreStar") return Parse<TScoreStar>(t);
  if (k == "Tables/System") return Parse<TSystem>(t);
  if (k == "Tables/TreeLevelPos") return Parse<TTreeLevelPos>(t);
  if (k == "Tables/Chest") return Parse<TChest>(t);
  if (k == "Tables/Shop") return Parse<TShop>(t);
  if (k == "Tables/ShopIcon") return Parse<TShopIcon>(t);
  if (k == "Tables/Commodit") return Parse<TCommodits>(t);
  if (k == "Tables/Builds") return Parse<TBuilds>(t);
  return Parse<TLogData>(t);
}

void BM_ParseAllTables(benchmark::State& state) {
  tt::Logger::SetConsole(false);
  auto tables = LoadAll();
  size_t rows = 0, bytes = 0;
  for (auto& t : tables) bytes += t.text.size();
  for (auto _ : state) {
    // Cleared for each pass, so the "rows" counter reports one pass over the tables and not a sum
    // over the iterations.
    rows = 0;
    for (auto& t : tables) rows += ParseAny(t);
    benchmark::DoNotOptimize(rows);
  }
  state.counters["tables"] = static_cast<double>(tables.size());
  state.counters["rows"] = static_cast<double>(rows);
  // One pass reads `bytes`, so the throughput needs that figure times the iterations.
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_ParseAllTables)->Unit(benchmark::kMicrosecond);

// The whole check from cold: files read, templates and scenes parsed.
void BM_ContentCheckCold(benchmark::State& state) {
  tt::Logger::SetConsole(false);
  tt::Files::SetAssetRoot(AssetRoot());
  int problems = 0;
  for (auto _ : state) {
    // The reset sits inside the timed loop: it is what makes each iteration start cold, and its
    // own cost counts towards the result.
    tt::ProcessState::Reset();
    std::ostringstream out;
    problems = RunContentCheck(out);
  }
  state.counters["problems"] = problems;
}
BENCHMARK(BM_ContentCheckCold)->Unit(benchmark::kMillisecond);

}  // namespace
