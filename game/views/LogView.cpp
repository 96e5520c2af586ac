/*
 * Fills a scrolling text with the logger's recent lines when the panel opens. The controller takes
 * them in OpenSuccess and passes them to Show, which joins them, measures the wrapped result,
 * resizes the content and moves to the end. The text is a snapshot that nothing here refreshes
 * while the panel stays open.
 */
#include "game/views/LogView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {
constexpr float kMargin = 40;  // the text's inset in the content, top and bottom together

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
  // The last newline would add an empty line to the measured height; pop_back on an empty string
  // is undefined, hence the test.
  if (!text.empty()) text.pop_back();
  // The content grows to the wrapped text, so the scroll view reaches its last line.
  const float width = lines->rectTransform() ? lines->rectTransform()->size().x : 0;
  std::vector<tt::TextLine> laid;
  tt::TextMetrics::Layout(text, lines->fontSize(), width, true, laid);
  // Ten wrapped lines of height 30 at spacing 1 give 300, and the content becomes 340 high with
  // the margin.
  const float height = laid.size() * tt::TextMetrics::LineHeight(lines->fontSize()) * lines->lineSpacing;
  lines->setText(std::move(text));
  if (auto* content = dynamic_cast<tt::RectTransform*>(FindNode("Viewport/Content")))
    content->setSizeDelta({content->sizeDelta().x, height + kMargin});
  if (scroll) {
    // Leftover scrolling speed would carry the view away from the end set next.
    scroll->StopMovement();
    scroll->setVerticalNormalizedPosition(0);
  }
}

void LogViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  if (LogView* v = _View()) v->Show(tt::Logger::Recent());
}

}  // namespace game
