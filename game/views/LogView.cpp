#include "game/views/LogView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {
const char* Tag(tt::LogLevel level) {
  switch (level) {
    case tt::LogLevel::Warning: return "[W] ";
    case tt::LogLevel::Error: return "[E] ";
    default: return "";
  }
}
}  // namespace

void LogView::InitCommponent() {
  views::LoadViewAtlases();
  scroll = Find<tt::ScrollRect>("Viewport");
  lines = Find<tt::Text>("Viewport/Content/Lines");
  if (auto* close = Find<tt::Button>("Close")) {
    close->onClick.AddListener([] {
      views::ClickSound();
      UIManager<LogViewCtrl>::DisposeFrom();
    });
  }
}

void LogView::Show(const std::vector<tt::LogLine>& recent) {
  if (!lines) return;
  std::string text;
  for (const tt::LogLine& l : recent) {
    text += Tag(l.level);
    text += l.text;
    text += '\n';
  }
  if (!text.empty()) text.pop_back();
  lines->setText(std::move(text));
  if (auto* content = dynamic_cast<tt::RectTransform*>(FindNode("Viewport/Content"))) {
    content->setSizeDelta({content->sizeDelta().x, lines->preferredHeight() + 40});
  }
  if (scroll) {
    scroll->StopMovement();
    scroll->setVerticalNormalizedPosition(0);
  }
}

void LogViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  if (LogView* v = _View()) v->Show(tt::Logger::Recent());
}

}  // namespace game
