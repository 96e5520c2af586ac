#pragma once
// Video playback stand-in. No screen of the game shows a video, so the player
// decodes nothing: it accepts a clip and a render target, reports itself playing
// (looping or for the clip's nominal length) and paints the target with a
// placeholder frame a renderer can draw.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

namespace tt {

// A video file known by key; only its presence and size are looked at.
class VideoClip {
 public:
  static std::shared_ptr<VideoClip> LoadKey(std::string_view key, std::string& error);
  static std::shared_ptr<VideoClip> FromBytes(std::string name, size_t size);
  const std::string& name() const { return name_; }
  size_t sizeBytes() const { return size_; }
  float length() const { return length_; }

 private:
  std::string name_;
  size_t size_ = 0;
  float length_ = 5.f;  // nominal seconds of a non-looping play
};

// What a video player draws into: a size and the frame currently shown.
struct VideoRenderTarget {
  int width = 256;
  int height = 256;
  Color placeholder{0.08f, 0.08f, 0.12f, 1.f};  // the frame while a clip "plays"
  Color cleared{0, 0, 0, 0};
  bool showingPlaceholder = false;
  int64_t framesShown = 0;
};

class VideoPlayer : public Component {
 public:
  std::shared_ptr<const VideoClip> clip;
  std::shared_ptr<VideoRenderTarget> targetTexture;
  bool isLooping = false;
  bool playOnAwake = false;

  void Play();
  void Stop();
  void Pause();
  bool isPlaying() const { return playing_; }
  double time() const { return time_; }

  void Start() override;
  void Update() override;
  void OnDisable() override { Stop(); }

 private:
  bool playing_ = false;
  double time_ = 0;
};

void LinkVideoComponents();

}  // namespace tt
