#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "engine/app/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlInput.h"
#include "engine/scene/Scene.h"
#include "testkit/TestKit.h"

namespace tt {
namespace {

TEST(Letterbox, FitsTheDesignScreenWithCentredBars) {
  struct Case {
    int w, h;
    int x, y, vw, vh;
  } cases[] = {
      {540, 960, 0, 0, 540, 960},      // exact portrait: no bars
      {1080, 1920, 0, 0, 1080, 1920},  // design size
      {1000, 960, 230, 0, 540, 960},   // wide: bars left and right
      {540, 1200, 0, 120, 540, 960},   // tall: bars top and bottom
      {1920, 1080, 656, 0, 608, 1080}, // landscape monitor
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    Letterbox b = Letterbox::Fit(c.w, c.h);
    EXPECT_EQ(b.x, c.x);
    EXPECT_EQ(b.y, c.y);
    EXPECT_EQ(b.width, c.vw);
    EXPECT_EQ(b.height, c.vh);
    // Corners of the viewport map to the design screen's corners (y up).
    Vector2 topLeft = b.DrawableToDesign(float(b.x), float(c.h - b.y - b.height));
    Vector2 bottomRight = b.DrawableToDesign(float(b.x + b.width), float(c.h - b.y));
    EXPECT_NEAR(topLeft.x, 0, 1.0f);
    EXPECT_NEAR(topLeft.y, Screen::height, 2.0f);
    EXPECT_NEAR(bottomRight.x, Screen::width, 2.0f);
    EXPECT_NEAR(bottomRight.y, 0, 1.0f);
  }
  // A click on a bar lands outside the design screen.
  Letterbox wide = Letterbox::Fit(1000, 960);
  EXPECT_LT(wide.DrawableToDesign(10, 480).x, 0);
  // Degenerate sizes never divide by zero.
  Letterbox tiny = Letterbox::Fit(0, 0);
  EXPECT_GT(tiny.scale, 0);
}

class SdlInputTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Install();
    Input::AddSource(&source);  // Attach() would also reset it; feed events by hand
  }
  void TearDown() override {
    Input::RemoveSource(&source);
    EngineTest::TearDown();
  }
  void Feed(const SDL_Event& e) { source.Handle(e, box, 540, 960); }
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
  }
  static SDL_Event Window(Uint8 ev) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = ev;
    return e;
  }
  SdlInput source;
  // A 540 x 960 window whose drawable is twice as dense (high-density screen).
  Letterbox box = Letterbox::Fit(1080, 1920);
};

TEST_F(SdlInputTest, MouseIsOneFingerInDesignPixels) {
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 135, 240));  // a quarter in, a quarter down
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_NEAR(Input::mousePosition().x, 270, 0.5f);
  EXPECT_NEAR(Input::mousePosition().y, 1440, 0.5f);  // y up
  Feed(Mouse(SDL_MOUSEMOTION, 270, 480));
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_NEAR(Input::mousePosition().x, 540, 0.5f);
  EXPECT_NEAR(Input::mousePosition().y, 960, 0.5f);
  Feed(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // A release without a press (the press went to another window) is ignored.
  Feed(Mouse(SDL_MOUSEBUTTONUP, 10, 10));
  RunFrames(2);
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST_F(SdlInputTest, TextAndKeysReachInput) {
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "\xE5\xBC\xA0");  // 张
  Feed(t);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_BACKSPACE;
  Feed(k);
  RunFrames(1);
  EXPECT_EQ(Input::inputString(), "\xE5\xBC\xA0");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
}

TEST_F(SdlInputTest, FocusAndMinimisePauseAndCloseRequestsQuit) {
  struct Probe : Component {
    int pauses = 0, resumes = 0;
    void OnApplicationPause(bool p) override { (p ? pauses : resumes)++; }
  };
  auto* probe = GameObject::Create("probe")->AddComponent<Probe>();
  Feed(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
  Feed(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(Engine::Get().paused());
  EXPECT_EQ(probe->pauses, 1);
  RunFrames(1);
  EXPECT_FALSE(Input::GetMouseButton(0));  // the held finger was dropped with the focus
  Feed(Window(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_EQ(probe->pauses, 1);  // already paused
  Feed(Window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(Engine::Get().paused());
  EXPECT_EQ(probe->resumes, 1);
  EXPECT_FALSE(Engine::Get().quitRequested());
  Feed(Window(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(Engine::Get().quitRequested());
}

TEST_F(SdlInputTest, QuitSignalRequestsQuitAtTheNextPump) {
  Platform::InstallQuitSignals();
  std::raise(SIGTERM);
  EXPECT_FALSE(Engine::Get().quitRequested());  // the handler only sets a flag
  Platform::PumpEvents();
  EXPECT_TRUE(Engine::Get().quitRequested());
}

}  // namespace
}  // namespace tt
