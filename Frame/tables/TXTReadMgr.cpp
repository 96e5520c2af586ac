/*
 * Builds the log texts for table rows that do not convert: the row's cells rejoined with "|", and
 * an error line giving the reason, row type, field and cell.
 */
#include "Frame/tables/TXTReadMgr.h"

namespace Utils::Tables::detail {

std::string JoinCells(const std::vector<std::string_view>& cells) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    // No bar goes before the first cell.
    if (i) out += '|';
    out += cells[i];
  }
  return out;
}

void LogConversionError(std::string_view why, std::string_view typeName, const char* fieldType, const char* field,
                        std::string_view cell) {
  std::string line = "报错信息: ";
  line += why;
  line += "  --》 \r\n  ";
  line += typeName;
  line += "  里的字段 ：";
  line += fieldType;
  line += ' ';
  line += field;
  line += "类型  对应不上值 ";
  line += cell;
  Log::DebugError(line);
}

}  // namespace Utils::Tables::detail
