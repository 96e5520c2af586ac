#pragma once
// Plays a video clip by id (a row of the videos table) on the start scene's video
// player, looping into a render target. No screen of the game calls it; the engine's
// player shows a placeholder frame.
#include <cstdint>
#include <memory>

#include "engine/audio/VideoPlayer.h"
#include "engine/core/ProcessState.h"

class VideoMgr : public tt::Singleton<VideoMgr> {
 public:
  std::shared_ptr<tt::VideoRenderTarget> m_RenderTexture;  // target of the current request

  static void PlayVideo(int32_t _id, std::shared_ptr<tt::VideoRenderTarget> _RenderTexture);
  // The player on CommonRoot::VideoPlayer (added when missing); null before boot.
  static tt::VideoPlayer* Player();
};
