#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace tt {

namespace {
// A voice id carries its channel in the low byte and a sequence number above it,
// so a stale id never names the channel's next sound.
constexpr VoiceId kChannelMask = 0xFF;
int Volume(float gain) { return static_cast<int>(std::clamp(gain, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("SDL audio: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    why = std::string("Mix_OpenAudio: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  auto b = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend());
  Mix_AllocateChannels(kChannels);
  b->channelVoice_.assign(kChannels, 0);
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  Mix_HaltChannel(-1);
  for (auto& [serial, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioBackend::ChunkFor(const AudioClip& clip) {
  if (auto it = chunks_.find(clip.serial()); it != chunks_.end()) return it->second;
  const std::string& wav = clip.wavBytes();
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    Logger::Error("audio: the mixer cannot use clip \"" + clip.name() + "\": " + Mix_GetError());
    return nullptr;
  }
  chunks_[clip.serial()] = chunk;
  return chunk;
}

VoiceId SdlAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) {
  if (!clip) return 0;
  Mix_Chunk* chunk = ChunkFor(*clip);
  if (!chunk) return 0;
  // Pick the channel first so its volume is right before the first sample mixes.
  int ch = 0;
  while (ch < kChannels && Mix_Playing(ch)) ++ch;
  if (ch == kChannels) {
    Logger::Warning("audio: no free channel for \"" + clip->name() + "\"");
    return 0;
  }
  Mix_Volume(ch, Volume(gain));
  if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
    Logger::Warning("audio: cannot play \"" + clip->name() + "\": " + Mix_GetError());
    return 0;
  }
  VoiceId id = (nextSeq_++ << 8) | static_cast<VoiceId>(ch);
  channelVoice_[ch] = id;
  return id;
}

int SdlAudioBackend::ChannelOf(VoiceId voice) const {
  if (voice == 0) return -1;
  int ch = static_cast<int>(voice & kChannelMask);
  if (ch >= static_cast<int>(channelVoice_.size()) || channelVoice_[ch] != voice) return -1;
  return ch;
}

void SdlAudioBackend::Stop(VoiceId voice) {
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channelVoice_[ch] = 0;
}

void SdlAudioBackend::SetPaused(VoiceId voice, bool paused) {
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  if (paused)
    Mix_Pause(ch);
  else
    Mix_Resume(ch);
}

void SdlAudioBackend::SetGain(VoiceId voice, float gain) {
  int ch = ChannelOf(voice);
  if (ch >= 0) Mix_Volume(ch, Volume(gain));
}

bool SdlAudioBackend::IsActive(VoiceId voice) const {
  int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch);  // Mix_Playing counts paused channels too
}

void SdlAudioBackend::ForgetClip(uint64_t clipSerial) {
  auto it = chunks_.find(clipSerial);
  if (it == chunks_.end()) return;
  Mix_FreeChunk(it->second);  // halts any channel still playing it
  chunks_.erase(it);
}

}  // namespace tt
