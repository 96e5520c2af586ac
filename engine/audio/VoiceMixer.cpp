#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tt {

namespace {
constexpr float kScale = 1.0f / 32768.0f;
// Time constants: the gain comes down within the look-ahead and recovers over
// about a tenth of a second, slow enough not to pump audibly.
constexpr float kReleaseSeconds = 0.1f;
}  // namespace

VoiceMixer::VoiceMixer(int channels, int rate)
    : channels_(std::clamp(channels, 1, kMaxChannels)), rate_(std::max(rate, 1)) {
  attack_ = 1.0f - std::exp(std::log(0.01f) / kLookahead);  // 99 % of the way in kLookahead frames
  release_ = 1.0f - std::exp(-1.0f / (kReleaseSeconds * static_cast<float>(rate_)));
  voices_.reserve(kMaxVoices);
  need_.fill(1.0f);
}

VoiceMixer::Voice* VoiceMixer::Find(VoiceId id) {
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

const VoiceMixer::Voice* VoiceMixer::Find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

bool VoiceMixer::Start(VoiceId id, Pcm pcm, float gain, bool loop) {
  if (!pcm || pcm->empty() || voices_.size() >= kMaxVoices) return false;
  Voice v;
  v.id = id;
  v.pcm = std::move(pcm);
  v.gain = std::clamp(gain, 0.0f, 1.0f);
  v.loop = loop;
  voices_.push_back(std::move(v));
  return true;
}

void VoiceMixer::Stop(VoiceId id) {
  std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void VoiceMixer::SetGain(VoiceId id, float gain) {
  if (Voice* v = Find(id)) v->gain = std::clamp(gain, 0.0f, 1.0f);
}

void VoiceMixer::SetPaused(VoiceId id, bool paused) {
  if (Voice* v = Find(id)) v->paused = paused;
}

bool VoiceMixer::IsActive(VoiceId id) const { return Find(id) != nullptr; }

void VoiceMixer::StopAllOf(const std::vector<int16_t>* pcm) {
  std::erase_if(voices_, [pcm](const Voice& v) { return v.pcm.get() == pcm; });
}

void VoiceMixer::Sum(int frames) {
  const size_t n = static_cast<size_t>(frames * channels_);
  std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
  for (Voice& v : voices_) {
    if (v.paused) continue;
    const std::vector<int16_t>& s = *v.pcm;
    const float g = v.gain * kScale;
    for (size_t i = 0; i < n; ++i) {
      if (v.pos >= s.size()) {
        if (!v.loop) break;
        v.pos = 0;
      }
      sum_[i] += static_cast<float>(s[v.pos++]) * g;
    }
  }
  // Finished voices leave (swap-remove keeps Mix free of allocation).
  for (size_t k = voices_.size(); k-- > 0;)
    if (!voices_[k].loop && voices_[k].pos >= voices_[k].pcm->size()) {
      if (k + 1 != voices_.size()) voices_[k] = std::move(voices_.back());
      voices_.pop_back();
    }
}

float VoiceMixer::Limit(const float* in, float* out) {
  // The gain this frame needs to stay under the ceiling.
  float peak = 0;
  for (int c = 0; c < channels_; ++c) peak = std::max(peak, std::fabs(in[c]));
  const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
  // The frame leaving the delay line now, replaced by the one arriving.
  const int slot = head_;
  head_ = (head_ + 1) % (kLookahead + 1);
  float* d = &delay_[static_cast<size_t>(slot * channels_)];
  const float leavingNeed = need_[static_cast<size_t>(slot)];
  float leaving[kMaxChannels];
  for (int c = 0; c < channels_; ++c) {
    leaving[c] = d[c];
    d[c] = in[c];
  }
  need_[static_cast<size_t>(slot)] = need;
  // Head for the smallest gain any frame in sight needs, down fast, up slowly.
  const float target = *std::min_element(need_.begin(), need_.end());
  envelope_ += (target - envelope_) * (target < envelope_ ? attack_ : release_);
  // The frame that leaves gets at most the gain it needs, whatever the envelope.
  const float g = std::min(envelope_, leavingNeed);
  float loudest = 0;
  for (int c = 0; c < channels_; ++c) {
    out[c] = leaving[c] * g;
    loudest = std::max(loudest, std::fabs(out[c]));
  }
  return loudest;
}

void VoiceMixer::Mix(int16_t* out, int frames) {
  float frame[kMaxChannels];
  while (frames > 0) {
    const int n = std::min(frames, kBlock);
    Sum(n);
    for (int f = 0; f < n; ++f) {
      [[maybe_unused]] const float loudest = Limit(&sum_[static_cast<size_t>(f * channels_)], frame);
      assert(loudest <= kCeiling * 1.0001f);
      for (int c = 0; c < channels_; ++c) *out++ = static_cast<int16_t>(std::lround(frame[c] * 32767.0f));
    }
    frames -= n;
  }
}

}  // namespace tt
