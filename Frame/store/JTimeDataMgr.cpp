/*
 * Stamps the record and marks it changed before writing, since WriteData skips an unchanged store.
 */
#include "Frame/store/JTimeDataMgr.h"

#include "Frame/app/TimestampExt.h"

void JTimeDataMgr::SetTimestamp() {
  Data().Timestamp = TimestampExt::ToTimestamp(TimestampExt::GetNowTime());
  dataChange = true;
  WriteData();
}
