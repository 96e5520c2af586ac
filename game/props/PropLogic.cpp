/*
 * Runs one prop use at a time, from the button to its end. CreateAProp takes a prop and its marker
 * from the pools and sets Open, which means aiming; the update tick then feeds the panel's pointer
 * to both. Attack spends the stock and clears Open, after which the tick only drives the prop's
 * timers until its state reads Reset. ResetProp ends a use while it is aiming, ResetAllProps at
 * any stage.
 */
#include "game/props/PropLogic.h"

#include <algorithm>

#include "Frame/pools/PoolMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/app/RunStats.h"
#include "game/props/Props.h"
#include "services/server/LogDataTool.h"

namespace game {

namespace {
// The board rectangle aiming keeps to.
constexpr float kLeft = -4.4f, kRight = 4.4f, kTop = 5.5f, kBottom = -6.5f;
}  // namespace

PropLogic::~PropLogic() = default;

bool PropLogic::CreateAProp(PropType _type) {
  const PropKind* kind = KindOf(_type);
  if (!kind || !context_.Play().IsRunning() || m_CurrentProp) return false;
  m_PropType = _type;
  m_CurrentID = kind->itemId;
  if (JUserDataMgr::Instance().GetPropCount(m_CurrentID) <= 0) return false;
  auto prop = PoolMgr::Get<PropBase>(kind->pool);
  if (!prop) return false;
  prop->SetContext(&context_);
  // Set before InitModel, so a model that arrives during aiming is parked off the board.
  prop->Setm_Active(false);
  prop->InitModel(m_CurrentID);
  m_CurrentProp = std::move(prop);
  m_PropHelp = PoolMgr::Get<PropHelp>(::PoolType::PropHelp);
  if (m_PropHelp) m_PropHelp->InitModel(_type);
  Open = true;
  context_.Scene().SetPropBGState(true);
  context_.PropPanels().OpenPropView(_type);
  // Aims at the origin at once, so there is a selection, and a state for the hit button, before
  // the pointer first touches the panel.
  UpdateAttackRange(tt::Vector3::zero());
  return true;
}

void PropLogic::UpdateAttackRange(tt::Vector3 _worldPos) {
  if (!m_CurrentProp) return;
  m_CurrentProp->UpdateAttackRange(_worldPos);
  if (m_PropHelp) m_PropHelp->Follow(_worldPos);
}

void PropLogic::OnUpdate_Entitys(float _time) {
  if (m_CurrentProp) {
    m_CurrentProp->UpdateState(_time);
    // A finished prop has already given itself back to the pool, and this state is how the logic
    // learns of it. End then drops the pointer, which lets the next CreateAProp through.
    if (m_CurrentProp->m_PropState == PropBase::PropState::Reset) End();
  }
  tt::Vector3 p;
  if (Open && m_CurrentProp && context_.PropPanels().AimPoint(p)) {
    p.x = std::clamp(p.x, kLeft, kRight);
    p.y = std::clamp(p.y, kBottom, kTop);
    UpdateAttackRange(p);
  }
}

void PropLogic::Attack() {
  // Only while aiming: a second press, or one after close, spends nothing.
  if (!Open || !m_CurrentProp) return;
  if (!JUserDataMgr::Instance().UseProp(m_CurrentID, 1)) {
    // Open is still true here; ResetProp does nothing without it.
    ResetProp();  // the stock went meanwhile: nothing to use
    return;
  }
  tt::RunStats::Add("props_used", 1);
  context_.PropPanels().RefeshProp(m_CurrentID);
  ReturnHelp();
  m_CurrentProp->Attack();
  Open = false;
  if (const PropKind* kind = KindOf(m_PropType)) LogDataTool::LogEvent(CTSEnum::Req_PropWar, {kind->logCode, 2});
}

void PropLogic::ResetProp() {
  if (!Open || !m_CurrentProp) return;
  m_CurrentProp->ClearSelect();
  ReturnHelp();
  PoolMgr::Reset(m_CurrentProp);
  Open = false;
  End();
}

void PropLogic::End() {
  m_CurrentProp.reset();
  context_.PropPanels().PropEnded();
  context_.Scene().SetPropBGState(false);
}

void PropLogic::ReturnHelp() {
  if (!m_PropHelp) return;
  PoolMgr::Reset(m_PropHelp);
  m_PropHelp.reset();
}

void PropLogic::ResetAllProps() {
  // Read before the lines below clear all three, so that an idle logic leaves the panel and
  // backdrop alone.
  const bool inUse = m_CurrentProp || m_PropHelp || Open;
  ReturnHelp();
  if (m_CurrentProp) {
    m_CurrentProp->ClearSelect();
    PoolMgr::Reset(m_CurrentProp);
    m_CurrentProp.reset();
  }
  Open = false;
  if (!inUse) return;
  context_.PropPanels().DisposePropView();
  context_.Scene().SetPropBGState(false);
}

}  // namespace game
