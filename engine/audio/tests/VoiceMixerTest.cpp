/*
 * Drives VoiceMixer directly, without a device, by starting voices on generated tones or shipped
 * clips and mixing a chosen number of frames. The output lags the input by the limiter's delay
 * line, so the tests mix extra frames or shift their comparisons by kLatency. They check that
 * quiet sound is unchanged, that loud sums stay under the ceiling, that mixing does not allocate,
 * and how voices start, pause and end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceMixer.h"
#include "testkit/TestKit.h"

using namespace tt;

namespace {

constexpr int kRate = 44100;
// The delay line has kLookahead + 1 = 65 slots, and a frame leaves when its slot comes round
// again, 65 frames later.
constexpr int kLatency = VoiceMixer::kLookahead + 1;  // frames the limiter holds back
// 0.89 * 32767 is about 29162.6, which the mixer rounds to 29163; adding 1 before the cast
// truncates gives the same number.
const int16_t kCeilingSample = static_cast<int16_t>(VoiceMixer::kCeiling * 32767 + 1);

// The samples are interleaved with the same value in each channel, so channels must match the
// mixer's count: the mixer plays them as they are.
VoiceMixer::Pcm Tone(float amplitude, int frames, float hz = 440, int channels = 2) {
  auto pcm = std::make_shared<std::vector<int16_t>>();
  for (int f = 0; f < frames; ++f) {
    const auto s = static_cast<int16_t>(std::lround(amplitude * 32767 * std::sin(6.2831853f * hz * f / kRate)));
    for (int c = 0; c < channels; ++c) pcm->push_back(s);
  }
  return pcm;
}

std::vector<int16_t> MixFor(VoiceMixer& m, int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames * m.channels()));
  m.Mix(out.data(), frames);
  return out;
}

int Peak(const std::vector<int16_t>& s) {
  int p = 0;
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

}  // namespace

TEST(VoiceMixer, ALoneSoundUnderTheCeilingPassesUntouched) {
  VoiceMixer m(2, kRate);
  // Half scale is the limit for exact equality. The mixer divides by 32768 and multiplies by
  // 32767, so 16000 becomes 15999.5 and rounds back, while 20000 would come out as 19999.
  auto tone = Tone(0.5f, 2000);
  ASSERT_TRUE(m.Start(1, tone, 1, false));
  // The extra frames push the end of the tone out of the delay line; in stereo the shift is 2 * 65
  // = 130 samples.
  const auto out = MixFor(m, 2000 + kLatency);
  for (size_t i = 0; i < tone->size(); ++i)
    ASSERT_EQ(out[i + 2 * kLatency], (*tone)[i]) << "sample " << i << ", one look-ahead late";
  EXPECT_FLOAT_EQ(m.limiterGain(), 1);
  EXPECT_FALSE(m.IsActive(1)) << "a finished one-shot leaves";
}

TEST(VoiceMixer, ManyLoudSoundsAtOnceNeverClip) {
  // Sixteen full-scale tones in a chord: a plain sum reaches sixteen times full scale.
  VoiceMixer m(2, kRate);
  // Four frequencies from 220 to 880 Hz, four voices each. Equal ones run in phase and add up
  // fully.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(m.Start(i + 1, Tone(1.0f, kRate / 2, 220.0f * (1 + i % 4)), 1, false));
  std::vector<int16_t> loud(static_cast<size_t>(2 * (kRate / 2 + kLatency)));
  {
    test::AllocationCounter allocs;  // the audio thread's work
    m.Mix(loud.data(), kRate / 2 + kLatency);
    EXPECT_EQ(allocs.count(), 0);
  }
  EXPECT_LE(Peak(loud), kCeilingSample);
  EXPECT_GT(Peak(loud), 0.8f * 32767) << "limited, not muted";
  // The limiter lets go again once the chord is over.
  auto quiet = Tone(0.5f, kRate / 2);
  ASSERT_TRUE(m.Start(100, quiet, 1, false));
  MixFor(m, kRate / 2);
  // The gain recovers with a time constant of 0.1 s, so half a second is about five of them and
  // leaves under 0.7 % of the gap to 1.
  EXPECT_GT(m.limiterGain(), 0.99f);
}

TEST(VoiceMixer, OverlappingMergeSoundsOfTheGameStayUnderTheCeiling) {
  // The merge and drop clips as the game ships them, many at once and staggered,
  // as a chain of merges sounds.
  const char* root = std::getenv("TT_ASSET_ROOT");
  if (!root) GTEST_SKIP() << "no asset root";
  std::vector<std::shared_ptr<const AudioClip>> clips;
  for (int id : {30006, 30007, 30008, 30003, 30013}) {
    std::string error;
    auto clip = AudioClip::LoadFile(std::string(root) + "/Sounds/" + std::to_string(id) + ".wav", error);
    if (!clip) GTEST_SKIP() << error;
    clips.push_back(clip);
  }
  VoiceMixer m(1, clips[0]->sampleRate());
  const int waveFrames = m.rate() / 40;  // a new wave every 25 ms
  std::vector<int16_t> all;
  // 32-bit sums, so the unlimited mix can pass the 16-bit range without wrapping. The length
  // covers the waves and a second of tail; whatever reaches further is left out.
  std::vector<int32_t> plainSum(static_cast<size_t>(13 * waveFrames + m.rate()), 0);
  VoiceId id = 1;
  for (int wave = 0; wave < 12; ++wave) {
    for (const auto& c : clips) {
      ASSERT_EQ(c->channels(), 1);
      ASSERT_EQ(c->sampleRate(), m.rate());
      // Twelve waves of five clips make at most 60 voices, within the limit of 64, so a full mixer
      // cannot turn one away.
      m.Start(id++, std::make_shared<std::vector<int16_t>>(c->samples()), 1, false);
      for (size_t i = 0; i < c->samples().size() && wave * waveFrames + i < plainSum.size(); ++i)
        plainSum[wave * waveFrames + i] += c->samples()[i];
    }
    auto part = MixFor(m, waveFrames);
    all.insert(all.end(), part.begin(), part.end());
  }
  const int32_t plainPeak = *std::max_element(plainSum.begin(), plainSum.end(),
                                              [](int32_t a, int32_t b) { return std::abs(a) < std::abs(b); });
  // Guards the test itself: if the clips did not exceed full scale when simply added, staying
  // under the ceiling would prove nothing.
  ASSERT_GT(std::abs(plainPeak), 32767) << "a plain sum of these would clip";
  auto tail = MixFor(m, m.rate());
  all.insert(all.end(), tail.begin(), tail.end());
  EXPECT_LE(Peak(all), kCeilingSample);
  const auto atFullScale = std::count_if(all.begin(), all.end(), [](int16_t v) { return v >= 32767 || v <= -32767; });
  EXPECT_EQ(atFullScale, 0);
}

TEST(VoiceMixer, VoicesPauseLoopStopAndAreBounded) {
  VoiceMixer m(1, kRate);
  auto tone = Tone(0.3f, 100, 440, 1);
  ASSERT_TRUE(m.Start(1, tone, 1, true));
  ASSERT_TRUE(m.Start(2, tone, 0.5f, false));
  MixFor(m, 1000);
  EXPECT_TRUE(m.IsActive(1)) << "a loop keeps going";
  EXPECT_FALSE(m.IsActive(2));
  m.SetPaused(1, true);
  // Flushes the 65 frames that were already in the delay line when the voice was paused; without
  // this the next peak would not be 0.
  MixFor(m, kLatency);
  EXPECT_EQ(Peak(MixFor(m, 500)), 0) << "paused: silent";
  EXPECT_TRUE(m.IsActive(1)) << "and still active";
  m.SetPaused(1, false);
  m.SetGain(1, 0);
  // No flush is needed here, as the delay line holds just silence from the pause.
  EXPECT_EQ(Peak(MixFor(m, 500)), 0);
  m.Stop(1);
  EXPECT_FALSE(m.IsActive(1));
  // Both earlier voices are gone by now, so all 64 places are free.
  for (int i = 0; i < VoiceMixer::kMaxVoices; ++i) ASSERT_TRUE(m.Start(10 + i, tone, 1, true));
  EXPECT_FALSE(m.Start(999, tone, 1, true)) << "every voice busy";
  m.StopAllOf(tone.get());
  EXPECT_FALSE(m.IsActive(10));
  // Tried after StopAllOf has made room, so the refusal comes from the missing samples and not
  // from a full mixer.
  EXPECT_FALSE(m.Start(5, nullptr, 1, false));
}
