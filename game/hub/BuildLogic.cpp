/*
 * Runs a visit to the town: fills the grid with the saved buildings, frames them with the camera,
 * offers a queued building for placing and turns touches into drags, pinches and taps. InitMap
 * starts a visit and ClosBuildLogic hands its pooled objects back. In between, ShowCreate puts the
 * stored current id on offer, taps move it by way of m_CurrentI and m_CurrentJ, and AddNowBuild
 * makes it permanent and saves. Touches are handled only while both InTown and OperationBbuild are
 * set.
 */
#include "game/hub/BuildLogic.h"

#include <algorithm>
#include <cmath>

#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/audio/MusicMgr.h"
#include "Frame/store/JBuildDataMgr.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/EventSystem.h"
#include "game/entities/EntityBase.h"
#include "game/hub/CameraLogic.h"

namespace game {

namespace {

// Height is left out, so (0, 7, 0) and (3, 0, 4) are 5 apart.
float FlatDistance(tt::Vector3 a, tt::Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The ghost's size for a footprint: the buildable part of its cells.
tt::Vector3 PreviewScale(Footprint f) {
  // The first cell counts 1.8 and each further one a full cell width: 1 cell gives 1.8, 3 cells
  // give 1.8 + 2 * Width. Zero cells count as one.
  auto span = [](int32_t cells) { return 1.8f + static_cast<float>(std::max(cells, 1) - 1) * BuildMapData::Width; };
  return {span(f.Width), 1, span(f.Height)};
}

// Returns an entity to its pool and empties the caller's pointer, so a second call does nothing.
// The tween is killed first, or it would go on moving an object that is already back in the pool.
template <class T>
void GiveBack(std::shared_ptr<T>& entity) {
  if (!entity) return;
  if (tt::Transform* t = entity->transform()) tt::Tween::Kill(t);
  PoolMgr::Reset(entity.get());
  entity.reset();
}

}  // namespace

BuildLogic::~BuildLogic() = default;

// ---------------------------------------------------------------- the visit

void BuildLogic::InitMap(bool) {
  // A visit left without its close (a scene reload) leaves nothing behind.
  if (InTown) ClosBuildLogic();
  InTown = true;
  tt::Input::SetMultiTouchEnabled(true);
  MusicMgr::RandomPlay(kMusicFirstID, kMusicCount);
  int32_t hor = 0, ver = 0;
  JBuildDataMgr::Instance().GetNeedGridCount(hor, ver);
  m_Grids.Create(hor, ver);
  // With 5 columns this is -4.
  NegativeHor = 1 - m_Grids.HorCount();
  NegativeVer = 1 - m_Grids.VerCount();
  OperationBbuild = true;
  Down = false;
  pinching_ = false;
  // FrameTown reads m_Builds, so the buildings have to be loaded before it.
  InitBuilds();
  FrameTown();
}

// Sets the camera's first position and size so that the standing buildings fit the screen. With no
// buildings, or without an orthographic camera, the framing is left as it was.
void BuildLogic::FrameTown() {
  tt::Camera* cam = CommonRoot::MainCamera.get();
  if (m_Builds.empty() || !cam || !cam->orthographic) return;
  // The town camera looks along +x +z, pitched down 45 degrees: across the screen it
  // sees u = (x - z) / sqrt 2, up the screen v = (x + z) / 2.
  constexpr float kRoot2 = 1.41421356f;
  // The bounds start inside out, so the first corner replaces all four.
  float uMin = 1e9f, uMax = -1e9f, vMin = 1e9f, vMax = -1e9f;
  for (const auto& b : m_Builds) {
    const tt::Vector3 lo = BuildGrid::ModelCenter(b->m_I, b->m_J);
    const tt::Vector3 hi =
        BuildGrid::ModelCenter(b->m_I + std::max(b->Width, 1) - 1, b->m_J + std::max(b->Height, 1) - 1);
    // All four corners of the footprint are needed: on the turned axes the smallest u lies at
    // (lo.x, hi.z) and the largest at (hi.x, lo.z), while lo and hi give the extremes of v.
    for (const tt::Vector3 p : {lo, hi, tt::Vector3{lo.x, 0, hi.z}, tt::Vector3{hi.x, 0, lo.z}}) {
      uMin = std::min(uMin, (p.x - p.z) / kRoot2);
      uMax = std::max(uMax, (p.x - p.z) / kRoot2);
      vMin = std::min(vMin, (p.x + p.z) * 0.5f);
      vMax = std::max(vMax, (p.x + p.z) * 0.5f);
    }
  }
  CameraLogic& logic = CameraLogic::Instance();
  // An orthographic size is half the view's height, so half the width is divided by the aspect,
  // 0.5625. With no margin, a town 11 high and 9 wide needs max(5.5 / 0.55, 4.5 / 0.5625) =
  // max(10, 8) = 10.
  constexpr float aspect = 1080.0f / 1920.0f;  // the portrait design screen
  // The town shows between the bars at the top and the play button: about the
  // middle 55 % of the height, a little above the centre.
  const float need =
      std::max(((vMax - vMin) * 0.5f + kFrameMargin) / 0.55f, ((uMax - uMin) * 0.5f + kFrameMargin) / aspect);
  // The present FirstOrthSize is the lower bound, so framing can widen the view but not tighten
  // it. The clamp requires that bound to be no larger than MaxSize.
  logic.FirstOrthSize = std::clamp(need, logic.FirstOrthSize, CameraLogic::MaxSize);
  // Aiming a tenth of the size lower makes the town appear above the screen's centre.
  const float uc = (uMin + uMax) * 0.5f, vc = (vMin + vMax) * 0.5f - 0.1f * logic.FirstOrthSize;
  // The inverse of the two formulas above: x = v + u / sqrt 2 and z = v - u / sqrt 2. For x = 6, z
  // = 2, v is 4 and u / sqrt 2 is 2, which gives 6 and 2 back.
  const tt::Vector3 centre{vc + uc / kRoot2, 0, vc - uc / kRoot2};
  logic.FirstPos = {centre.x + logic.m_FirstPos.x, logic.m_FirstPos.y, centre.z + logic.m_FirstPos.z};
  logic.ResetBuildCamera();
  // Taken after the reset, so the next drag or pinch is measured from the new framing.
  logic.SetOldLocalPos();
  logic.SetOldSize();
}

void BuildLogic::InitBuilds() {
  m_CreateCount = 0;
  m_CanChangeScale = true;
  for (const BuildData& saved : JBuildDataMgr::Instance().GetAllBuild()) {
    // A saved cell outside the grid is logged and skipped; the other buildings still load, and the
    // store keeps its entry.
    if (!m_Grids.TryGetGrid(saved.I, saved.J)) {
      Log::DebugError(" 查询不到格子 " + std::to_string(saved.I) + "    " + std::to_string(saved.J));
      continue;
    }
    std::shared_ptr<Builds> build = PoolMgr::Get<Builds>(::PoolType::Builds);
    if (!build) continue;
    build->Load(saved.ID);
    build->SetIndex(saved.I, saved.J, true, m_Grids);
    build->ShowRoad(true);
    m_Builds.push_back(std::move(build));
  }
}

void BuildLogic::ClosBuildLogic() {
  InTown = false;
  MusicMgr::Stop();
  tt::Input::SetMultiTouchEnabled(false);
  // A building still on offer goes back to the pool without being stored. The store's done flag is
  // not touched, so OfferWaiting can offer it again on a later visit.
  ReturnPlacing();
  GiveBack(m_CurrentBuilds);
  for (auto& build : m_Builds) GiveBack(build);
  m_Builds.clear();
  // m_CanBuildGrids holds plain pointers to the grid's cells, so it is emptied before the grid is
  // cleared.
  ReturnMarkers();
  m_Grids.Clear();
  OperationBbuild = false;
  Down = false;
}

// ---------------------------------------------------------------- queueing

void BuildLogic::GetFirstBuilds() {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  const int32_t k = store.GetFirstIndex();
  // The id is taken from the index before it advances, and the index wraps to 0 after the last
  // type: with 4 types it runs 0, 1, 2, 3, 0.
  store.SetCurrentID(FirstInitID + k);
  store.SetFirstIndex(k + 1 < FirstTypeCount ? k + 1 : 0);
}

void BuildLogic::GetSecondBuilds() {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  const int32_t k = store.GetSecondIndex();
  store.SetCurrentID(SecondInitID + k);
  store.SetSecondIndex(k + 1 < SecondTypeCount ? k + 1 : 0);
}

// ---------------------------------------------------------------- placing

void BuildLogic::CheckCanBuildGrid() {
  m_CanBuildGrids.clear();
  for (const auto& build : m_Builds)
    for (const Grid* g : m_Grids.Ring(build->m_I, build->m_J, build->footprint())) {
      // Recorded before the marker is fetched, so the cell can be tapped even if the pool supplies
      // no marker.
      m_CanBuildGrids.push_back(g);
      std::shared_ptr<PlusBuild> plus = PoolMgr::Get<PlusBuild>(::PoolType::PlusBuild);
      if (!plus) continue;
      plus->m_I = g->m_IndexI;
      plus->m_J = g->m_IndexJ;
      plus->SetPosition(g->m_ModelCenter);
      plus->InitModel(kFreeCellID);
      m_PlusBilds.push_back(std::move(plus));
    }
}

void BuildLogic::ShowCreate() {
  Log::Debug(" 没走这里导致 ？ 主界面未打开");
  // Already on offer (a full chest opened over the build panel ends here too): the
  // main screen must not come back over the panel, or it takes the panel's touches.
  if (Placing()) return;
  ITownPanels& panels = context_.TownPanels();
  panels.OpenMainScreen(true);
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  if (!InTown || m_CreateCount > 0 || store.ISDone()) {
    // Nothing to place: the play button a starred win switched off comes back.
    panels.SetPlayInteractable(true);
    return;
  }
  m_CurrentID = store.GetCurrentID();
  if (FootprintOf(Builds::TypeOfItem(m_CurrentID)).Width == 0) {
    // A stored id that is no building would wait for a fit that never comes.
    Log::DebugError("queued building " + std::to_string(m_CurrentID) + " is no building; dropped");
    store.SetDone(true);
    panels.SetPlayInteractable(true);
    return;
  }
  // While a building is on offer, two fingers can still move the camera but not zoom it;
  // AddNowBuild allows zooming again.
  m_CanChangeScale = false;
  m_CreateCount += 1;
  // Has to run before the search below, which walks the cells it collects.
  CheckCanBuildGrid();
  panels.CloseMainScreen();
  panels.OpenBuildView();

  m_CurrentBuilds = PoolMgr::Get<Builds>(::PoolType::Builds);
  if (!m_CurrentBuilds) return;
  m_CurrentBuilds->Load(m_CurrentID);
  const Footprint f = m_CurrentBuilds->footprint();
  // The first free cell that can take the footprint becomes the starting place. The anchor may be
  // a different cell from g. If none fits, the indices keep their former values and CanConfirm
  // still decides whether the building can be placed.
  for (const Grid* g : m_CanBuildGrids)
    if (auto anchor = m_Grids.FindBuildGrid(g->m_IndexI, g->m_IndexJ, f)) {
      m_CurrentI = anchor->first;
      m_CurrentJ = anchor->second;
      break;
    }
  // The flag is false while the building is only on offer; InitBuilds and AddNowBuild pass true
  // for one that stands.
  m_CurrentBuilds->SetIndex(m_CurrentI, m_CurrentJ, false, m_Grids);
  m_CurrentBuilds->Light(true);
  m_CurrentBuilds->ShowRoad(false);
  m_BuildArrow = PoolMgr::Get<BuildArrow>(::PoolType::BuildArrow);
  if (m_BuildArrow) m_BuildArrow->InitModel(kArrowID);
  m_BuildPreview = PoolMgr::Get<BuildPreview>(::PoolType::BuildPreview);
  if (m_BuildPreview) {
    m_BuildPreview->SetLocalScale(PreviewScale(f));
    m_BuildPreview->InstantiateModel(kPreviewKey);
  }
  // No animation: building, arrow and preview appear at the starting cell straight away.
  MoveToGrid(false);
  CameraLogic::Instance().ShowBuildCamera();
}

void BuildLogic::OfferWaiting() {
  if (!JBuildDataMgr::Instance().ISDone()) ShowCreate();
}

bool BuildLogic::CanConfirm() const {
  return m_CurrentBuilds && m_Grids.CanBuild(m_CurrentI, m_CurrentJ, m_CurrentBuilds->footprint());
}

// Makes the offered building permanent. The fit is checked before anything changes, so on false
// the offer stays as it was and can be moved and confirmed again.
bool BuildLogic::AddNowBuild() {
  if (!m_CurrentBuilds) return false;
  if (!CanConfirm()) {
    Log::Warning("building " + std::to_string(m_CurrentID) + " does not fit at " + std::to_string(m_CurrentI) + ", " +
                 std::to_string(m_CurrentJ) + "; it waits for a free cell");
    return false;
  }
  // Emptying m_CurrentBuilds ends the offer: TapGround, MoveToGrid and CanConfirm all test it.
  std::shared_ptr<Builds> build = std::move(m_CurrentBuilds);
  // A slide begun by MoveToGrid may still be running and would pull against the final position.
  if (tt::Transform* t = build->transform()) tt::Tween::Kill(t);
  m_Builds.push_back(build);
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  store.AddABuild(m_CurrentID, m_CurrentI, m_CurrentJ);
  build->SetIndex(m_CurrentI, m_CurrentJ, true, m_Grids);
  build->ShowRoad(true);
  build->Light(false);
  build->PlayCreate();
  ReturnPlacing();
  context_.Effects().PlayEffect(EffectType::vfx_GenerateBuilding, build->Pos(), tt::Quaternion::identity(),
                                kEffectSeconds);
  ReturnMarkers();
  // The new building and the done flag go into the same write; without the flag, a later visit
  // would offer the same building again.
  store.SetDone(true);
  store.WriteData();
  ITownPanels& panels = context_.TownPanels();
  panels.CloseBuildView();
  panels.OpenMainScreen(true);
  AudioMgr::Play(kPlacedSound);
  m_CanChangeScale = true;
  return true;
}

void BuildLogic::ReturnPlacing() {
  GiveBack(m_BuildArrow);
  GiveBack(m_BuildPreview);
}

void BuildLogic::ReturnMarkers() {
  for (auto& plus : m_PlusBilds) GiveBack(plus);
  m_PlusBilds.clear();
  m_CanBuildGrids.clear();
}

// Brings the offered building, its arrow, the preview and the camera to m_CurrentI, m_CurrentJ.
// Callers set those two first.
void BuildLogic::MoveToGrid(bool animate) {
  Builds* build = m_CurrentBuilds.get();
  if (!build) return;
  build->m_I = m_CurrentI;
  build->m_J = m_CurrentJ;
  const tt::Vector3 pos = BuildGrid::StandPoint(m_CurrentI, m_CurrentJ, build->footprint());
  const tt::Vector3 arrow = pos + BuildArrow::up * kArrowHeight;
  auto place = [animate](EntityBase* e, tt::Vector3 to) {
    if (!e) return;
    // An entity whose model is not ready gets its position directly instead of a tween.
    tt::Transform* t = e->ModelReady ? e->transform() : nullptr;
    if (!t || !animate) {
      e->SetPosition(to);
      return;
    }
    // After two quick taps, the earlier slide would otherwise compete with the new one.
    tt::Tween::Kill(t);
    tt::DOMove(t, to, kMoveSeconds).SetEase(tt::Ease::OutCubic);
  };
  place(build, pos);
  place(m_BuildArrow.get(), arrow);
  if (m_BuildPreview) m_BuildPreview->SetPosition(pos);
  CameraLogic::Instance().SetCameraMove(pos);
}

// Moves the offer to the tapped free cell. Returns true only if it moved: a hit outside the pick
// radius, or a cell where the footprint finds no anchor, leaves it in place.
bool BuildLogic::TapGround(tt::Vector3 hit) {
  if (!m_CurrentBuilds) return false;
  auto picked = std::find_if(m_CanBuildGrids.begin(), m_CanBuildGrids.end(),
                             [hit](const Grid* g) { return FlatDistance(g->m_Center, hit) < kPickRadius; });
  if (picked == m_CanBuildGrids.end()) return false;
  auto anchor = m_Grids.FindBuildGrid((*picked)->m_IndexI, (*picked)->m_IndexJ, m_CurrentBuilds->footprint());
  if (!anchor) return false;
  m_CurrentI = anchor->first;
  m_CurrentJ = anchor->second;
  MoveToGrid(true);
  return true;
}

// Finds where the ray through a screen point meets the ground; hit is written only on success.
// From a height of 10 with dir.y = -0.5, t is 20. A nearly level ray is refused before the
// division, then ground behind the camera or more than 1000 along the ray.
bool BuildLogic::GroundPoint(tt::Vector2 screen, tt::Vector3& hit) {
  tt::Camera* cam = CommonRoot::MainCamera.get();
  if (!cam) return false;
  tt::Vector3 origin, dir;
  cam->ScreenPointToRay(screen, origin, dir);
  // The town's ground is the plane y = 0.
  if (std::fabs(dir.y) < 1e-6f) return false;
  const float t = -origin.y / dir.y;
  if (t < 0 || t > 1000) return false;
  hit = origin + dir * t;
  return true;
}

void BuildLogic::CheckInputGrid(tt::Vector2 screen) {
  if (!m_CurrentBuilds) return;
  tt::Vector3 hit;
  if (GroundPoint(screen, hit)) TapGround(hit);
}

// ---------------------------------------------------------------- touches

void BuildLogic::OnUpdate(int32_t, float) {
  if (!InTown) return;
  if (!OperationBbuild) {
    // Switched off mid-drag: that drag is over.
    Down = false;
    pinching_ = false;
    return;
  }
  Touch();
}

void BuildLogic::Touch() {
  using tt::Input;
  CameraLogic& cam = CameraLogic::Instance();
  const int touches = Input::touchCount();
  const tt::Vector2 primary = touches > 0 ? Input::GetTouch(0).position : Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    // A press on a panel (the build button, the chest) belongs to the panel.
    if (tt::EventSystem::IsPointerOverGameObject()) return;
    m_FingerId = touches > 0 ? Input::GetTouch(0).fingerId : Input::kMouseFingerId;
    m_StartPos1 = primary;
    if (touches >= 2) m_StartPos2 = Input::GetTouch(1).position;
    m_IsSingleFinger = touches < 2;
    pinching_ = false;
    Down = true;
    return;
  }
  if (!Down) return;
  // The second test also ends the drag when the button is no longer held but no release was
  // reported.
  if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) {
    Down = false;
    pinching_ = false;
    cam.SetOldLocalPos();
    // Does nothing unless a building is on offer.
    CheckInputGrid(primary);
    return;
  }
  if (touches <= 1) {
    if (pinching_) {
      // Back to one finger: the drag starts again where it is.
      pinching_ = false;
      m_StartPos1 = primary;
      cam.SetOldLocalPos();
    }
    m_IsSingleFinger = true;
    cam.SetOldSize();
    // The offset is the whole way from the start point, not the step since the last frame, which
    // is why the start point and the camera's old position must be renewed together.
    cam.CameraMove((primary - m_StartPos1) * moveScale);
    return;
  }
  Pinch();
}

void BuildLogic::Pinch() {
  using tt::Input;
  CameraLogic& cam = CameraLogic::Instance();
  const tt::Touch f0 = Input::GetTouch(0), f1 = Input::GetTouch(1);
  if (m_IsSingleFinger || !pinching_) {
    // The pinch starts here: its distance, and where both fingers and the camera
    // stand, so neither the one-finger drag before it nor a second finger's late
    // arrival makes the camera jump.
    m_FirstDis = tt::Vector2::Distance(f0.position, f1.position);
    m_StartPos1 = f0.position;
    m_StartPos2 = f1.position;
    cam.SetOldLocalPos();
    cam.SetOldSize();
    pinching_ = true;
  }
  if (f0.phase == tt::TouchPhase::Moved || f1.phase == tt::TouchPhase::Moved) {
    const float d = tt::Vector2::Distance(f0.position, f1.position);
    // Fingers moving apart give a negative value: from 200 to 300 it is -50 * moveScale.
    if (m_CanChangeScale) cam.ScaleCamera(moveScale * (m_FirstDis - d) * 0.5f);
    const tt::Vector2 p = f0.position - m_StartPos1, q = f1.position - m_StartPos2;
    const tt::Vector2 mid = (f0.position + f1.position) * 0.5f - (m_StartPos1 + m_StartPos2) * 0.5f;
    const float lp = p.Magnitude(), lq = q.Magnitude(), lm = mid.Magnitude();
    if (lp > 0.1f && lq > 0.1f && lm > 0) {
      // The sum of the two directions is near zero when the fingers move oppositely, so a pure
      // pinch does not pan. Moving together, the pan follows the midpoint by the shorter path:
      // (30, 0) and (50, 0) give (30, 0) * moveScale. The length checks above keep the divisions
      // from zero.
      const tt::Vector2 together = p / lp + q / lq;
      if (together.Magnitude() > 1e-4f) cam.CameraMove(mid / lm * std::min(lp, lq) * moveScale);
    }
  }
  // Cleared last, since the test at the top would otherwise restart the pinch on the next frame.
  m_IsSingleFinger = false;
}

}  // namespace game
