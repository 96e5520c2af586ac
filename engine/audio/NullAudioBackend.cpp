/*
 * Plays no sound but keeps time, so voices start, pause, loop and end as they would on a device.
 * Play adds an entry to the played_ log and a live voice to voices_; Update moves the voices on
 * and removes those that ended. Calls on an id that is no longer there do nothing.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace tt {

VoiceId NullAudioBackend::Play(const std::shared_ptr<const AudioClip>& clip, float gain, bool loop) {
  if (!clip) return 0;
  VoiceId id = next_++;
  // Logs the gain and the clock at the start; later SetGain calls change the voice, not this
  // entry.
  played_.push_back({clip->name(), gain, loop, now_});
  voices_.push_back({id, clip->name(), gain, loop, false, 0.0, clip->length()});
  return id;
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const NullAudioBackend::Voice* NullAudioBackend::FindVoice(VoiceId id) const {
  return const_cast<NullAudioBackend*>(this)->Find(id);
}

void NullAudioBackend::Stop(VoiceId voice) {
  std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
  if (auto v = Find(voice)) v->paused = paused;
}

void NullAudioBackend::SetGain(VoiceId voice, float gain) {
  if (auto v = Find(voice)) v->gain = gain;
}

bool NullAudioBackend::IsActive(VoiceId voice) const { return FindVoice(voice) != nullptr; }

void NullAudioBackend::Update(double realSeconds) {
  now_ += realSeconds;
  for (auto& v : voices_) {
    if (v.paused) continue;
    v.position += realSeconds;
    // Wraps by whole lengths and keeps the remainder: length 2, position 1.5 and a step of 1 give
    // 0.5. A clip of length 0 would never leave the inner loop, hence the test.
    if (v.loop && v.length > 0)
      while (v.position >= v.length) v.position -= v.length;
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.position >= v.length; });
}

int NullAudioBackend::CountPlayed(std::string_view clip) const {
  return static_cast<int>(std::count_if(played_.begin(), played_.end(), [&](const Played& p) { return p.clip == clip; }));
}

}  // namespace tt
