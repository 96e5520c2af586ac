/*
 * Keeps the list of received prop ids free of duplicates; a repeated add leaves it unchanged.
 */
#include "Frame/store/JPropsDataMgr.h"

#include <algorithm>

void JPropsDataMgr::AddProp(int32_t _id) {
  if (HasProp(_id)) return;
  Data().Props.push_back(_id);
  dataChange = true;
}

bool JPropsDataMgr::HasProp(int32_t _id) {
  const auto& props = Data().Props;
  return std::find(props.begin(), props.end(), _id) != props.end();
}
