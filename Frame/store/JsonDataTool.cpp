// The codec for the game's own records.
#include "Frame/store/JsonRecordCodec.h"

#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JLogDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"

// Code that includes only JsonDataTool.h sees no definitions, so using a record links only if its
// codec is instantiated here or in the record's own module.
template class JsonDataTool<JUserData>;
template class JsonDataTool<JLevelData>;
template class JsonDataTool<JBuildData>;
template class JsonDataTool<JTimeData>;
template class JsonDataTool<JSoundsData>;
template class JsonDataTool<JPropsData>;
template class JsonDataTool<JLogData>;
