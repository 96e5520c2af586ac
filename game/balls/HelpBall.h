#pragma once
// The aim guide: a ghost of the current ball at its predicted landing point and a
// vertical guide line from the ball down to it.
#include <cstdint>
#include <memory>

#include "game/context/LevelContext.h"
#include "game/entities/EntityBase.h"

namespace game {

class BallNumber;

class HelpBall : public EntityBase {
 public:
  static constexpr float kScaleSeconds = 1.0f;

  ::PoolType PoolType() const override { return ::PoolType::HelpBall; }
  tt::Transform* Root() const override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;

  using EntityBase::InitModel;
  void InitModel(int32_t id, int32_t value);
  void ScaleHide();
  void ScaleShow();

  // The context of the ball logic that shows the guide (the level's ball scale).
  void SetContext(const LevelContext* context) { m_Context = context; }
  tt::Transform* m_NumberParent() const { return m_NumberParentRef.get(); }

  tt::Ref<UnitBehaviour> m_UnitBehaviour;
  std::shared_ptr<BallNumber> m_BallNumber;
  tt::Ref<tt::Transform> m_NumberParentRef;
  int32_t m_Value = 0;
  float m_Radius = 0;

 private:
  const LevelContext* m_Context = nullptr;
};

class HelpLine : public EntityBase {
 public:
  static constexpr tt::Vector3 kHiddenPos{-5000, -5000, -5000};

  ::PoolType PoolType() const override { return ::PoolType::HelpLine; }
  tt::Transform* Root() const override;
  void InstantiateSuccess(tt::GameObject* _obj) override;

  // Starts loading the line's template.
  void Create();
  void SetPosition(tt::Vector3 pos) override;
  void SetPosAndScale(float width, float height);
  void Hide();
  void ScaleHide();
  void ScaleShow();

  bool Show = true;
};

}  // namespace game
