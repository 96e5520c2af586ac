/*
 * Runs the stores' writes in a fixed order. The local Batch spans each whole function, so the
 * writes inside belong to one transaction, including those JUserDataMgr::WriteData groups in a
 * Batch of its own.
 */
#include "Frame/store/SaveAll.h"

#include "Frame/app/StaticRef.h"
#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/prefs/Prefs.h"

namespace {
StaticValue<std::function<void()>> g_playLogSaver;
}  // namespace

void SaveAll::SetPlayLogSaver(std::function<void()> saver) { g_playLogSaver = std::move(saver); }

void SaveAll::OnPause() {
  tt::Prefs::Batch batch;
  JBuildDataMgr::Instance().WriteData();
  JUserDataMgr::Instance().WriteData();
  JTimeDataMgr::Instance().SetTimestamp();
  JSoundsDataMgr::Instance().WriteData();
  // An empty std::function throws when called, so it is tested first.
  if (const auto& saver = g_playLogSaver.get()) saver();
  JLevelDataMgr::Instance().WriteData();
}

void SaveAll::OnLevelWon() {
  tt::Prefs::Batch batch;
  JBuildDataMgr::Instance().WriteData();
  JUserDataMgr::Instance().WriteData();
  JLevelDataMgr::Instance().WriteData();
}
