#pragma once
// The town: placed buildings on the grid, the building queued for placement, and
// the cursors of the two building series.
#include <cstdint>
#include <vector>

#include "Frame/store/DataCtrl.h"

struct BuildData {
  int32_t ID = 0;
  int32_t I = 0;
  int32_t J = 0;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("ID", s.ID);
    v("I", s.I);
    v("J", s.J);
  }
};

struct JBuildData {
  int32_t FirstTypeIndex = 0;
  int32_t SecondTypeIndex = 0;
  int32_t CurrentID = 0;
  int32_t Done = 1;
  // A new town starts with its centre piece, not on the grid.
  std::vector<BuildData> m_BuildData{BuildData{14900, -1, -1}};

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("FirstTypeIndex", s.FirstTypeIndex);
    v("SecondTypeIndex", s.SecondTypeIndex);
    v("CurrentID", s.CurrentID);
    v("Done", s.Done);
    v("m_BuildData", s.m_BuildData);
  }
};

class JBuildDataMgr : public DataCtrl<JBuildDataMgr, JBuildData> {
 public:
  static constexpr const char* kPath = "BuildData";
  std::string path() const override { return kPath; }

  const std::vector<BuildData>& GetAllBuild() { return Data().m_BuildData; }
  void AddABuild(int32_t _id, int32_t _i, int32_t _j);
  int32_t GetFirstIndex() { return Data().FirstTypeIndex; }
  void SetFirstIndex(int32_t _index);
  int32_t GetSecondIndex() { return Data().SecondTypeIndex; }
  void SetSecondIndex(int32_t _index);
  bool ISDone() { return Data().Done == 1; }
  void SetDone(bool _state);
  int32_t GetCurrentID() { return Data().CurrentID; }
  // Queues a building: it is not placed yet.
  void SetCurrentID(int32_t _ID);
  // Grid size that holds every saved building: largest |I| + 4 and largest |J| + 4.
  void GetNeedGridCount(int32_t& _hor, int32_t& _ver);
};
