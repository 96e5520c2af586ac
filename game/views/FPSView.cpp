/*
 * Counts frames over a stretch of real time and writes the average rate into a text label. Setting
 * up the overlay attaches the counter to its label node and gives it a longer stretch, and a
 * toggle opens or disposes the overlay.
 */
#include "game/views/FPSView.h"

#include <cmath>

#include "Frame/ui/UIManager.h"
#include "engine/core/Time.h"

namespace game {

void FPSMono::Start() {
  text_ = gameObject()->GetComponent<tt::Text>();
  m_LastUpdateShowTime = static_cast<float>(tt::Time::realtimeSinceStartup());
}

void FPSMono::Update() {
  ++m_FrameUpdate;
  const float now = static_cast<float>(tt::Time::realtimeSinceStartup());
  const float elapsed = now - m_LastUpdateShowTime;
  if (elapsed < m_UpdateShowDeltaTime) return;
  // Divides by the time that really passed, not by the nominal interval: 15 frames in 0.26 s give
  // 57.7, shown as 58.
  m_FPS = m_FrameUpdate / elapsed;
  m_FrameUpdate = 0;
  m_LastUpdateShowTime = now;
  if (text_) text_->setText(Label());
}

std::string FPSMono::Label() const { return "FPS: " + std::to_string(static_cast<int>(std::lround(m_FPS))); }

void FPSView::InitCommponent() {
  tt::Transform* label = FindNode("FPS");
  if (!label) return;
  mono = label->gameObject()->AddComponent<FPSMono>();
  mono->m_UpdateShowDeltaTime = kRefreshSeconds;
}

void FPSView::Toggle() {
  if (UIManager<FPSViewCtrl>::ViewCtrl())
    UIManager<FPSViewCtrl>::DisposeFrom();
  else
    UIManager<FPSViewCtrl>::OpenFrom();
}

}  // namespace game
