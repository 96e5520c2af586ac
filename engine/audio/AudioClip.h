#pragma once
// A decoded sound: 16-bit PCM samples (interleaved when stereo) read from a RIFF
// WAV file. Clips are shared: every player that asks for a key gets the same one.
// The backend turns a clip into its own form (samples at the device's rate) on
// first play and drops it when the clip goes away.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

class AudioClip {
 public:
  ~AudioClip();

  // Parses a WAV file image (PCM 8 or 16 bit, mono or stereo, any rate). On
  // failure returns null and `error` says why; never throws.
  static std::shared_ptr<const AudioClip> FromWav(std::string bytes, std::string name, std::string& error);
  // A catalogue key ("Assets/AAAssets/Sounds/30032.wav") through the asset layer.
  static std::shared_ptr<const AudioClip> LoadKey(std::string_view key, std::string& error);
  // A file on disk (tools and tests).
  static std::shared_ptr<const AudioClip> LoadFile(const std::string& path, std::string& error);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
  float length() const { return sampleRate_ > 0 ? static_cast<float>(frames()) / sampleRate_ : 0.f; }
  const std::vector<int16_t>& samples() const { return samples_; }
  // The data chunk declared more bytes than the file holds (read as far as it goes).
  bool truncated() const { return truncated_; }
  // Unique per clip for the process; backends key their converted data by it.
  uint64_t serial() const { return serial_; }

 private:
  AudioClip() = default;
  std::string name_;
  std::vector<int16_t> samples_;
  int sampleRate_ = 0;
  int channels_ = 1;
  bool truncated_ = false;
  uint64_t serial_ = 0;
};

}  // namespace tt
