#pragma once
// The guide cache: per-game counters of guide starts and completions, the games
// already started and the one started last, kept in a small JSON file in the data
// directory so they survive restarts.
#include <cstdint>
#include <string>
#include <vector>

namespace TavroSDK::CashData {

struct GuideCashData {
  int32_t guideId = 0;
  int32_t count = 0;
};

class CashData {
 public:
  std::vector<std::string> GameIsplayed;
  std::string lastGameName;
  std::vector<GuideCashData> StartguideCount;
  std::vector<GuideCashData> CompleteguideCount;

  // The entry of `guideId` in `list`, appended with count 0 when absent. The
  // reference holds until `list` grows again.
  static GuideCashData& GetGuideCashData(int32_t guideId, std::vector<GuideCashData>& list);
};

class CashDataUtility {
 public:
  static constexpr const char* CashDataFileName = "CashData.txt";

  // The process's cache (a fresh empty one until read).
  static CashData& SDKCashData();
  // Data directory + "/LocalFile/UserData/" + game name + "CashData.txt"; "" when
  // the run has no data directory.
  static std::string Path();
  // Reads the cache of the current game name when its file exists. A file that
  // cannot be read or parsed is logged and the current cache kept.
  static void ReadData();
  // Writes the cache through a temporary file and a rename; failures are logged.
  static bool SaveData();

  static std::string ToJson(const CashData& data);
  // False (and `out` untouched) for text that is not a cache.
  static bool FromJson(const std::string& text, CashData& out, std::string& error);
};

}  // namespace TavroSDK::CashData
