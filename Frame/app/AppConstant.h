#pragma once
// Design resolution, screen and canvas sizes, the engine layers and tags the game
// relies on.
#include <cstdint>

#include "Frame/app/StaticRef.h"
#include "engine/core/Screen.h"
#include "engine/scene/Layers.h"

struct AppConstant {
  static constexpr float ResolutionWidth = 1080.0f;
  static constexpr float ResolutionHeight = 1920.0f;
  static constexpr int32_t ScreenWidth = tt::Screen::width;
  static constexpr int32_t ScreenHeight = tt::Screen::height;
  // Set at boot from the canvas rectangle; the canvas is laid out at the design size.
  static inline StaticValue<float> CanvasWidth{ResolutionWidth};
  static inline StaticValue<float> CanvasHeight{ResolutionHeight};
  static constexpr const char* Version = "0.1";
};

// Layer numbers, filled at boot from the engine's named layers. They start at the
// engine's numbers so code that runs before boot (tests, tools) sees real layers.
struct AppLayers {
  static inline StaticValue<int32_t> Default{tt::Layers::Default};
  static inline StaticValue<int32_t> UI{tt::Layers::UI};
  static inline StaticValue<int32_t> HideUI{tt::Layers::HideUI};  // closed views live here
  static inline StaticValue<int32_t> Effect3D{tt::Layers::Effect3D};
  static inline StaticValue<int32_t> Entity{tt::Layers::Entity};
  // A mask, not a layer number: only "Entity", for ray and overlap queries.
  static inline StaticValue<uint32_t> RayEntity{1u << tt::Layers::Entity};
  static inline StaticValue<int32_t> Chain{tt::Layers::Chain};

  static void InitLayers();
};

struct AppTag {
  static constexpr const char* Ball = "Ball";
  static constexpr const char* Obstacle = "Obstacle";
};
