/*
 * Feeds an SDL audio device from one VoiceMixer that two threads share: SDL's audio thread pulls
 * samples through Callback, and calls from outside change the voices under a DeviceLock. Play gets
 * device-format samples from PcmFor, which caches them by clip serial, and hands the mixer a
 * shared reference. Open creates the device, then the mixer, then unpauses; the destructor closes
 * the device before the mixer member is destroyed.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace tt {

namespace {
// Holds the audio thread out of the mixer for a scope.
class DeviceLock {
 public:
  explicit DeviceLock(uint32_t device) : device_(device) { SDL_LockAudioDevice(device_); }
  ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  uint32_t device_;
};
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  auto b = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioBackend::Callback;
  // The callback keeps this raw address, so the object must stay where it is until the device is
  // closed; moving the unique_ptr does no harm.
  want.userdata = b.get();
  SDL_AudioSpec have{};
  b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (b->device_ == 0) {
    why = std::string("SDL_OpenAudioDevice: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // The device opens paused: its callback starts only once the mixer is there.
  b->mixer_ = std::make_unique<VoiceMixer>(have.channels, have.freq);
  SDL_PauseAudioDevice(b->device_, 0);
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  if (device_ == 0) return;  // never opened (Open failed): nothing to close
  SDL_CloseAudioDevice(device_);  // waits for a running callback
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL holds the device lock while this runs, so Mix needs no DeviceLock. A stereo frame is 4
// bytes, so 4096 bytes ask for 1024 frames.
void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
  auto* b = static_cast<SdlAudioBackend*>(self);
  const int frameBytes = static_cast<int>(sizeof(int16_t)) * b->mixer_->channels();
  b->mixer_->Mix(reinterpret_cast<int16_t*>(stream), bytes / frameBytes);
}

VoiceMixer::Pcm SdlAudioBackend::PcmFor(const AudioClip& clip) {
  if (auto it = pcm_.find(clip.serial()); it != pcm_.end()) return it->second;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(), AUDIO_S16SYS,
                        static_cast<Uint8>(mixer_->channels()), mixer_->rate()) < 0) {
    Logger::Error("audio: cannot convert clip \"" + clip.name() + "\": " + SDL_GetError());
    return nullptr;
  }
  const std::vector<int16_t>& in = clip.samples();
  auto out = std::make_shared<std::vector<int16_t>>();
  if (!cvt.needed) {
    *out = in;
  } else {
    cvt.len = static_cast<int>(in.size() * sizeof(int16_t));
    // SDL converts in place, so the buffer must hold len_mult times the input; len_cvt then says
    // how much of it is result. Mono at 22050 Hz turned into stereo at 44100 Hz grows about
    // fourfold.
    std::vector<uint8_t> work(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(work.data(), in.data(), static_cast<size_t>(cvt.len));
    cvt.buf = work.data();
    if (SDL_ConvertAudio(&cvt) != 0) {
      Logger::Error("audio: cannot convert clip \"" + clip.name() + "\": " + SDL_GetError());
      return nullptr;
    }
    out->resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    std::memcpy(out->data(), work.data(), out->size() * sizeof(int16_t));
  }
  pcm_[clip.serial()] = out;
  return out;
}

VoiceId SdlAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) {
  if (!clip) return 0;
  // Converted before the lock is taken, so a long clip does not hold up the audio thread. A failed
  // conversion is not cached and is tried again on the next play.
  VoiceMixer::Pcm pcm = PcmFor(*clip);
  if (!pcm) return 0;
  const VoiceId id = next_++;
  DeviceLock lock(device_);
  if (!mixer_->Start(id, std::move(pcm), gain, loop)) {
    Logger::Warning("audio: no free voice for \"" + clip->name() + "\"");
    return 0;
  }
  return id;
}

void SdlAudioBackend::Stop(VoiceId voice) {
  DeviceLock lock(device_);
  mixer_->Stop(voice);
}

void SdlAudioBackend::SetPaused(VoiceId voice, bool paused) {
  DeviceLock lock(device_);
  mixer_->SetPaused(voice, paused);
}

void SdlAudioBackend::SetGain(VoiceId voice, float gain) {
  DeviceLock lock(device_);
  mixer_->SetGain(voice, gain);
}

bool SdlAudioBackend::IsActive(VoiceId voice) const {
  DeviceLock lock(device_);
  return mixer_->IsActive(voice);
}

void SdlAudioBackend::ForgetClip(uint64_t clipSerial) {
  auto it = pcm_.find(clipSerial);
  if (it == pcm_.end()) return;
  {
    // Voices are matched by sample pointer, so they are stopped while the cache entry still
    // exists. The callback does not touch pcm_, so the erase can happen outside the lock.
    DeviceLock lock(device_);
    mixer_->StopAllOf(it->second.get());
  }
  pcm_.erase(it);
}

}  // namespace tt
