// Random bytes as a table file: the reader must never crash, hang or leak, for row
// types with every kind of field.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tt::Logger::SetConsole(false);
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Utils::Tables::ReadTextAssset<TXTData::TLevels>(text, "Tables/Levels");
  Utils::Tables::ReadTextAssset<TXTData::TLevelPos>(text, "MapDataTables/DLevel_1");
  Utils::Tables::ReadTextAssset<TXTData::TBalls>(text, "Tables/Balls");
  Utils::Tables::ReadTextAssset<TXTData::TShop>(text, "Tables/Shop");
  return 0;
}
