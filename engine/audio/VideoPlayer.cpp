/*
 * Keeps a playback clock without decoding anything: Play resets it and switches the target's
 * placeholder on, Update advances it by the frame's delta time, and Stop resets both. A
 * non-looping clip stops itself at its nominal length. The factory at the end builds the component
 * from JSON properties.
 */
#include "engine/audio/VideoPlayer.h"

#include "engine/assets/Catalogue.h"
#include "engine/core/Time.h"
#include "engine/scene/ComponentRegistry.h"

namespace tt {

std::shared_ptr<VideoClip> VideoClip::LoadKey(std::string_view key, std::string& error) {
  auto bytes = AssetCatalogue::Read(key, error);
  if (!bytes) return nullptr;
  return FromBytes(AssetCatalogue::BaseName(key), bytes->size());
}

std::shared_ptr<VideoClip> VideoClip::FromBytes(std::string name, size_t size) {
  auto clip = std::make_shared<VideoClip>();
  clip->name_ = std::move(name);
  clip->size_ = size;
  return clip;
}

void VideoPlayer::Play() {
  if (!clip) return;
  playing_ = true;
  time_ = 0;
  if (targetTexture) targetTexture->showingPlaceholder = true;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0;
  if (targetTexture) targetTexture->showingPlaceholder = false;
}

// Keeps the time and the placeholder, unlike Stop; a later Play starts again from 0.
void VideoPlayer::Pause() { playing_ = false; }

void VideoPlayer::Start() {
  if (playOnAwake) Play();
}

void VideoPlayer::Update() {
  if (!playing_) return;
  time_ += Time::deltaTime();
  if (targetTexture) ++targetTexture->framesShown;
  // With the nominal 5 s, the first update that brings the time to 5 or more stops playback. A
  // looping clip's time is not wrapped and keeps growing.
  if (!isLooping && clip && time_ >= clip->length()) Stop();
}

namespace {
Component* MakeVideoPlayer(GameObject* obj, const nlohmann::json& props, std::string& error) {
  // Checked before AddComponent, so a bad value does not leave a half-configured component on the
  // object.
  for (const char* key : {"isLooping", "playOnAwake"})
    if (auto it = props.find(key); it != props.end() && !it->is_boolean()) {
      error = std::string("VideoPlayer: \"") + key + "\" must be true or false";
      return nullptr;
    }
  auto* p = obj->AddComponent<VideoPlayer>();
  p->isLooping = props.value("isLooping", false);
  p->playOnAwake = props.value("playOnAwake", false);
  return p;
}
}  // namespace

void LinkVideoComponents() { ComponentRegistry::Register("VideoPlayer", MakeVideoPlayer); }

TT_REGISTER_COMPONENT(VideoPlayer, MakeVideoPlayer);

}  // namespace tt
