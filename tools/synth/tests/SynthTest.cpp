#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/core/Files.h"
#include "tools/synth/ClipSet.h"
#include "tools/synth/Dsp.h"
#include "tools/synth/Recipes.h"
#include "tools/synth/Wav.h"

using namespace tt;
using namespace tt::synth;

namespace {

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}
uint16_t U16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

struct Measure {
  double seconds;
  int peak;       // largest magnitude, of 32767
  int atFull;     // samples stuck at full scale
  double rmsDb;   // dBFS
};

Measure Measure16(const AudioClip& c) {
  Measure m{c.length(), 0, 0, 0};
  double sum = 0;
  for (int16_t s : c.samples()) {
    int a = std::abs(static_cast<int>(s));
    m.peak = std::max(m.peak, a);
    if (a >= 32767) ++m.atFull;
    sum += static_cast<double>(s) * s;
  }
  m.rmsDb = 20 * std::log10(std::sqrt(sum / c.samples().size()) / 32768.0 + 1e-12);
  return m;
}

// Zero crossings per second over [from, from + len): a rough pitch.
double Crossings(const Buffer& b, float from, float len) {
  size_t i0 = static_cast<size_t>(from * kRate), i1 = std::min(b.size(), static_cast<size_t>((from + len) * kRate));
  int n = 0;
  for (size_t i = i0 + 1; i < i1; ++i) n += (b[i - 1] < 0) != (b[i] < 0);
  return n / len;
}

TEST(Synth, EveryClipIsAValidAudibleUnclippedWav) {
  ASSERT_GE(Clips().size(), 90u);
  for (const auto& info : Clips()) {
    SCOPED_TRACE(info.id);
    std::string wav = EncodeWav16(Render(info.id), kRate);
    // Header fields of a mono 16-bit PCM file.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1);           // PCM
    EXPECT_EQ(U16(wav, 22), 1);           // mono
    EXPECT_EQ(U32(wav, 24), 22050u);
    EXPECT_EQ(U32(wav, 28), 44100u);      // byte rate
    EXPECT_EQ(U16(wav, 32), 2);           // block align
    EXPECT_EQ(U16(wav, 34), 16);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(U32(wav, 40), wav.size() - 44);

    std::string error;
    auto clip = AudioClip::FromWav(wav, std::to_string(info.id), error);
    ASSERT_TRUE(clip) << error;
    Measure m = Measure16(*clip);
    EXPECT_GT(m.rmsDb, -30.0) << "too quiet";
    EXPECT_LT(m.peak, 32767) << "no sample at full scale";
    EXPECT_EQ(m.atFull, 0);
    if (info.music) {
      EXPECT_GE(m.seconds, 8.0);
      EXPECT_LE(m.seconds, 20.0);
    } else {
      EXPECT_GE(m.seconds, 0.04);
      EXPECT_LE(m.seconds, 1.5);
      // Effects start and end at silence (no click).
      EXPECT_LT(std::abs(clip->samples().front()), 300);
      EXPECT_LT(std::abs(clip->samples().back()), 300);
    }
  }
}

TEST(Synth, MusicLoopsJoinWithoutAJump) {
  for (int id : {30001, 30002}) {
    Buffer b = Render(id);
    // The step across the loop point is no larger than the steps inside it.
    double sum = 0;
    for (size_t i = 1; i < b.size(); ++i) sum += (b[i] - b[i - 1]) * (b[i] - b[i - 1]);
    double rmsStep = std::sqrt(sum / (b.size() - 1));
    EXPECT_LT(std::fabs(b.front() - b.back()), 4 * rmsStep) << id;
    // Both halves carry music: the loop does not fade out.
    Buffer first(b.begin(), b.begin() + b.size() / 2), second(b.begin() + b.size() / 2, b.end());
    EXPECT_GT(Rms(second), 0.6f * Rms(first)) << id;
  }
}

TEST(Synth, OutputIsDeterministic) {
  for (int id : {30001, 30018, 30057, 30071}) EXPECT_EQ(EncodeWav16(Render(id), kRate), EncodeWav16(Render(id), kRate)) << id;
}

TEST(Synth, SeriesRiseAsTheGameExpects) {
  // Merges and star marks climb in pitch; combo banners grow longer.
  EXPECT_LT(Crossings(Render(30006), 0, 0.1f), Crossings(Render(30007), 0, 0.1f));
  EXPECT_LT(Crossings(Render(30007), 0, 0.1f), Crossings(Render(30008), 0, 0.1f));
  EXPECT_LT(Crossings(Render(30118), 0, 0.2f), Crossings(Render(30120), 0, 0.2f));
  for (int id = 30071; id < 30074; ++id) EXPECT_LT(Render(id).size(), Render(id + 1).size()) << id;
  // Bigger rocks sound lower.
  EXPECT_GT(Crossings(Render(30110), 0, 0.1f), Crossings(Render(30117), 0, 0.1f));
}

// Effects meet at one loudness (give or take their trim) unless their peak would
// pass the ceiling; the music stays under every effect heard above the board's
// rattle, and the loudest effect is no more than 8 dB over the quietest.
TEST(Synth, TheMixIsBalanced) {
  float quietestEffect = 0, loudestEffect = -120, loudestMusic = -120;
  for (const auto& info : Clips()) {
    SCOPED_TRACE(info.id);
    const Buffer b = Render(info.id);
    const float loud = Db(Loudness(b, kRate)), peak = Peak(b);
    EXPECT_LE(peak, kPeakCeiling + 1e-4f);
    if (info.music) {
      EXPECT_NEAR(loud, kMusicLoudnessDb, 0.5f);
      loudestMusic = std::max(loudestMusic, loud);
      continue;
    }
    const float want = kEffectLoudnessDb + info.trimDb;
    EXPECT_LE(loud, want + 0.5f);
    // Short of it only where the peak is at the ceiling.
    if (loud < want - 0.5f) {
      EXPECT_GT(peak, kPeakCeiling * 0.95f) << loud << " dB for " << want;
    }
    if (info.trimDb >= 0) quietestEffect = std::min(quietestEffect, loud);
    loudestEffect = std::max(loudestEffect, loud);
  }
  EXPECT_GE(quietestEffect - loudestMusic, 8.f) << "the music sits under the effects";
  EXPECT_LE(loudestEffect - quietestEffect, 8.f);
}

// A click and a long tone at one RMS over their sounding part measure alike;
// the same tone twice as loud measures 6 dB more.
TEST(Synth, LoudnessFollowsWhatIsHeardNotThePeak) {
  const Synth S(kRate);
  Buffer tone = S.Tone(Wave::Sine, 880.f, 880.f, {0.005f, 0.f, 1.f, 0.8f, 0.005f}, 0.5f);
  Buffer louder = tone;
  Gain(louder, 2.f);
  EXPECT_NEAR(Db(Loudness(louder, kRate)) - Db(Loudness(tone, kRate)), 6.02f, 0.05f);
  Buffer lowHum = S.Tone(Wave::Sine, 40.f, 40.f, {0.005f, 0.f, 1.f, 0.8f, 0.005f}, 0.5f);
  EXPECT_LT(Db(Loudness(lowHum, kRate)), Db(Loudness(tone, kRate)) - 6.f) << "the lows count for little";
  Buffer spike(kRate, 0.f);
  spike[kRate / 2] = 0.9f;
  EXPECT_LT(Db(Loudness(spike, kRate)), Db(Loudness(tone, kRate)) - 20.f) << "one loud sample is not loud";
  Buffer quiet = tone;
  EXPECT_NEAR(NormalizeLoudness(quiet, kRate, -20.f, 0.89f), -20.f, 0.05f);
  EXPECT_NEAR(Db(Loudness(quiet, kRate)), -20.f, 0.05f);
  EXPECT_LT(NormalizeLoudness(spike, kRate, -20.f, 0.89f), -30.f) << "held at the peak ceiling";
  EXPECT_NEAR(Peak(spike), 0.89f, 1e-4f);
}

TEST(Synth, EveryIdTheGamePlaysHasARecipe) {
  const int named[] = {30001, 30002, 30003, 30005, 30006, 30008, 30011, 30013, 30017, 30018, 30020, 30024,
                       30025, 30026, 30027, 30028, 30029, 30031, 30032, 30033, 30034, 30035, 30036, 30037,
                       30038, 30039, 30040, 30041, 30050, 30051, 30052, 30053, 30054, 30056, 30057, 30059,
                       30066, 30067, 30068, 30069, 30071, 30072, 30073, 30074, 30075, 30077, 30078, 30080,
                       30086, 30090, 30091, 30092, 30094, 30096, 30098, 30099, 30100, 30102, 30103, 30105,
                       30106, 30110, 30117, 30118, 30120, 30121, 30122, 30124};
  for (int id : named) EXPECT_TRUE(FindClip(id)) << id;
}

TEST(Synth, TableRowsNameTheFilesSafely) {
  std::vector<std::string> warnings;
  auto files = FromTable("ID|AssetPath\r\n30032|click\r\n\r\n  30068 | sfx/out_of_balls \n"
                         "x1|bad\n30099|../../etc/evil\n30098|/abs\n39999|unknown\n",
                         warnings);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].id, 30032);
  EXPECT_EQ(files[0].name, "click");
  EXPECT_EQ(files[1].name, "sfx/out_of_balls");
  EXPECT_EQ(files[2].id, 39999);
  ASSERT_EQ(warnings.size(), 4u);  // bad ID, two unsafe paths, one without recipe
  EXPECT_NE(warnings[3].find("no recipe"), std::string::npos);
  EXPECT_FALSE(SafeName("a\\b"));
  EXPECT_FALSE(SafeName("a//b"));
  EXPECT_TRUE(SafeName("Music/30001"));
}

// The build wrote the clips into the asset tree; the engine's loader reads them.
TEST(Synth, BuiltClipsLoadThroughTheEngine) {
  const char* env = std::getenv("TT_ASSET_ROOT");
  Files::SetAssetRoot(env && *env ? env : TT_SYNTH_ASSETS);
  std::vector<ClipFile> files;
  auto table = Files::ReadAsset("DataTables/Tables/Sounds.txt");
  std::vector<std::string> warnings;
  files = table ? FromTable(*table, warnings) : FromKnownIds();
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    std::string error;
    auto clip = AudioClip::LoadKey("Assets/AAAssets/Sounds/" + f.name + ".wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleRate(), kRate);
    EXPECT_GT(clip->frames(), 0);
  }
}

}  // namespace
