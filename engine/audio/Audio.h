#pragma once
// The audio server: picks the backend at start, shares clips by key and runs the
// per-frame upkeep of every AudioSource (voices that finished).
//
//   Audio::Init(windowed);   // device when windowed and one opens, else null
//
// Without Init (tests, headless runs) the null backend serves, and Audio::Null()
// exposes its log of what would have played.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioBackend.h"

namespace tt {

class AudioClip;
class AudioSource;
class NullAudioBackend;

class Audio {
 public:
  // The SDL device when `windowed`, SDL_AUDIODRIVER is not "dummy" and a device
  // opens; otherwise the null backend. Replaces any backend chosen before.
  static void Init(bool windowed);
  static AudioBackend& Backend();
  static const char* BackendName();
  // The null backend when it is the one in use, else null.
  static NullAudioBackend* Null();

  // The clip of a catalogue key, loaded on first use and shared while anyone
  // holds it. Null with `error` set when it cannot be loaded.
  static std::shared_ptr<const AudioClip> Clip(std::string_view key, std::string& error);

  // Teaches the asset layer to load ".wav" files as AudioClip and ".MP4" files as
  // VideoClip payloads (Assets::LoadAsync). Cheap to call again.
  static void RegisterAssetLoaders();

  // Plumbing for AudioClip and AudioSource.
  static void ForgetClip(uint64_t serial);
  static void Register(AudioSource* source);
  static void Unregister(AudioSource* source);
  // The process-state generation the current server belongs to.
  static int Generation();
};

}  // namespace tt
