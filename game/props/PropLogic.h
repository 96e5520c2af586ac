#pragma once
// The props of a level: the third entity logic of the hub. A prop button starts
// aiming (backdrop, prop panel, marker); while the pointer is held on the panel the
// marker follows it and what would be hit lights up; the hit button spends one
// prop from the save and the prop strikes after its active time; close gives it
// back unused. One prop at a time.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "game/balls/EntityLogicBase.h"
#include "game/context/LevelContext.h"
#include "game/props/PropInfo.h"

namespace game {

class PropBase;
class PropHelp;

class PropLogic : public EntityLogicBase, public IPropUse {
 public:
  // The game state, the prop panel, the backdrop and the prop targets come through
  // `context`.
  explicit PropLogic(const LevelContext& context) : context_(context) {}
  ~PropLogic() override;
  // Fills the context's slot this logic answers.
  void ProvideTo(LevelContext& c) { c.props = this; }

  // --- IPropUse ---
  bool CreateAProp(PropType _type) override;
  bool InUse() const override { return m_CurrentProp != nullptr; }
  void Attack() override;
  void ResetProp() override;
  void SetPropType(PropType _type) override { m_PropType = _type; }
  PropType CurrentPropType() const override { return m_PropType; }

  // --- EntityLogicBase ---
  void OnUpdate_Entitys(float _time) override;
  void ResetEntity() override {}
  int32_t EntityLoadProgress() override { return 0; }

  // Aims the prop in use at `_worldPos` and moves the marker there.
  void UpdateAttackRange(tt::Vector3 _worldPos);
  // The level is over: the prop and its marker go back, whatever they were doing.
  void ResetAllProps();

  std::shared_ptr<PropBase> m_CurrentProp;
  bool Open = false;
  std::shared_ptr<PropHelp> m_PropHelp;
  PropType m_PropType = PropType::HammerProp;
  int32_t m_CurrentID = 0;

 private:
  void End();
  void ReturnHelp();

  const LevelContext& context_;
};

}  // namespace game
