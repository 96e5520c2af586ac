/*
 * Exercises clip parsing, sources, asset loading and the video player against WAV files that the
 * tests build in memory. The fixture writes a few of them to a temporary asset root, and most
 * playback tests then advance simulated time and inspect the null backend's voices and start log.
 * The last test instead runs the SDL backend into a file and measures the mixed samples. Clip
 * lengths matter throughout: "beep" lasts 0.1 s and "long" 1 s, and the waiting times are chosen
 * around them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <SDL.h>

#include <cstring>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/VideoPlayer.h"
#include "engine/core/Files.h"
#include "engine/scene/ComponentRegistry.h"
#include "testkit/TestKit.h"

namespace fs = std::filesystem;
using namespace tt;

namespace {

// Appends the low bytes of v, least significant first, as RIFF fields need: 22050 in 4 bytes gives
// 22 56 00 00 in hex.
void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The defaults describe a valid file, so a case names just the fields it changes. Designated
// initialisers must follow the order of declaration here.
struct WavLayout {
  int format = 1, channels = 1, rate = 22050, bits = 16;
  int frames = 2205;            // 0.1 s at 22.05 kHz
  bool extensible = false;
  std::string extraChunk = {};  // a chunk placed before "data" (id + payload)
  int truncateData = 0;         // bytes cut off the end of the file
};

// Builds fmt and data separately because each chunk's size is written ahead of its bytes. Nothing
// is validated, so the rejection tests can ask for layouts the parser must refuse.
std::string MakeWav(const WavLayout& w) {
  std::string fmt;
  int bytesPerSample = w.bits / 8;
  Put(fmt, w.extensible ? 0xFFFE : w.format, 2);
  Put(fmt, w.channels, 2);
  Put(fmt, w.rate, 4);
  Put(fmt, w.rate * w.channels * bytesPerSample, 4);
  Put(fmt, w.channels * bytesPerSample, 2);
  Put(fmt, w.bits, 2);
  // The extensible form adds 24 bytes to the 16 of plain PCM: the extension size 22, the valid
  // bits, a channel mask of 0, and a 16-byte sub-format whose first two bytes carry the real
  // format code.
  if (w.extensible) {
    Put(fmt, 22, 2);
    Put(fmt, w.bits, 2);
    Put(fmt, 0, 4);
    Put(fmt, w.format, 2);
    fmt.append(14, '\0');
  }
  std::string data;
  for (int i = 0; i < w.frames * w.channels; ++i) {
    // A square wave with a period of 40 samples, starting high. In 8 bits, which are unsigned
    // around 128, 8000 becomes 128 + 31 = 159 and -8000 becomes 97.
    int v = (i % 40 < 20) ? 8000 : -8000;
    if (w.bits == 8)
      data.push_back(static_cast<char>(128 + v / 256));
    else
      Put(data, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
  }
  std::string body = "WAVE";
  body += "fmt ";
  Put(body, static_cast<uint32_t>(fmt.size()), 4);
  body += fmt;
  if (!w.extraChunk.empty()) {
    body += w.extraChunk.substr(0, 4);
    std::string payload = w.extraChunk.substr(4);
    Put(body, static_cast<uint32_t>(payload.size()), 4);
    body += payload;
    // RIFF chunks start on even offsets: a payload of 3 bytes keeps 3 in its size field but takes
    // up 4, and a reader that ignores the padding misses the next chunk.
    if (payload.size() & 1) body.push_back('\0');
  }
  body += "data";
  Put(body, static_cast<uint32_t>(data.size()), 4);
  body += data;
  std::string out = "RIFF";
  Put(out, static_cast<uint32_t>(body.size()), 4);
  out += body;
  // Cut after the sizes are written, so the headers still promise the full data, as in an
  // interrupted copy.
  out.resize(out.size() - w.truncateData);
  return out;
}

// A fresh process with a temporary asset root holding a few clips.
class AudioTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldRoot_ = Files::AssetRoot();
    // The process id keeps test processes running at the same time out of each other's files.
    root_ = fs::temp_directory_path() / ("tt_audio_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Sounds");
    Write("Sounds/beep.wav", MakeWav({}));                       // 0.1 s
    Write("Sounds/long.wav", MakeWav({.frames = 22050}));        // 1 s
    Write("Sounds/broken.wav", "RIFF....WAVEjunk");
    Write("Sounds/intro.MP4", "not really a video");
    Files::SetAssetRoot(root_.string());
  }
  void TearDown() override {
    // The old root is restored before the directory is deleted, so the asset root does not point
    // at a removed folder.
    Files::SetAssetRoot(oldRoot_);
    EngineTest::TearDown();
    fs::remove_all(root_);
  }
  void Write(const std::string& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  // A load failure is reported but does not end the test, so the caller may receive null.
  std::shared_ptr<const AudioClip> Clip(const char* name) {
    std::string error;
    auto c = Audio::Clip(std::string("Assets/AAAssets/Sounds/") + name + ".wav", error);
    EXPECT_TRUE(c) << error;
    return c;
  }
  AudioSource* NewSource() { return GameObject::Create("Audio Source")->AddComponent<AudioSource>(); }
  NullAudioBackend& Null() { return *Audio::Null(); }

  fs::path root_;
  std::string oldRoot_;
};

TEST_F(AudioTest, ParsesThePcmLayoutsItSupports) {
  struct Case {
    const char* what;
    WavLayout format;
    int channels, rate;
    int64_t frames;
  };
  // In the truncated case 100 mono frames take 200 bytes; cutting 3 leaves 197, which is 98 whole
  // frames and one stray byte.
  const Case cases[] = {
      {"16-bit mono", {}, 1, 22050, 2205},
      {"8-bit stereo", {.channels = 2, .rate = 11025, .bits = 8, .frames = 100}, 2, 11025, 100},
      {"extensible PCM", {.rate = 44100, .extensible = true}, 1, 44100, 2205},
      {"odd chunk before data", {.extraChunk = "LIST" + std::string("abc")}, 1, 22050, 2205},
      // A file cut short keeps the frames that are whole.
      {"truncated data", {.frames = 100, .truncateData = 3}, 1, 22050, 98},
  };
  for (const auto& c : cases) {
    std::string error;
    auto clip = AudioClip::FromWav(MakeWav(c.format), "x", error);
    ASSERT_TRUE(clip) << c.what << ": " << error;
    EXPECT_EQ(clip->channels(), c.channels) << c.what;
    EXPECT_EQ(clip->sampleRate(), c.rate) << c.what;
    EXPECT_EQ(clip->frames(), c.frames) << c.what;
  }
  std::string error;
  auto stereo8 = AudioClip::FromWav(MakeWav({.channels = 2, .bits = 8, .frames = 4}), "x", error);
  ASSERT_TRUE(stereo8);
  // The first sample is the high half of the square wave: (159 - 128) * 256 = 7936. The low 8 bits
  // lost in the narrowing to 8-bit do not come back.
  EXPECT_EQ(stereo8->samples()[0], 31 * 256);  // 8-bit 159 -> 16-bit, centred at 128
}

TEST_F(AudioTest, RejectsWhatItCannotPlay) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", "", "not a RIFF WAVE file"},
      {"other RIFF", "RIFF\x04\0\0\0AVI ", "not a RIFF WAVE file"},
      {"float samples", MakeWav({.format = 3, .bits = 32}), "not PCM"},
      {"24-bit", MakeWav({.bits = 24}), "only 8 and 16 bit"},
      {"six channels", MakeWav({.channels = 6}), "only mono and stereo"},
      {"no fmt", std::string("RIFF\x04\0\0\0WAVE", 12), "no fmt chunk"},
      {"absurd rate", MakeWav({.rate = 1}), "unsupported sample rate"},
  };
  // Matching the reason also pins down which check fires: the float case has 32 bits per sample
  // too, yet must be refused for its format and not for its depth.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AudioClip::FromWav(c.bytes, "bad", error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(Audio::Clip("Assets/AAAssets/Sounds/missing.wav", error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos);
  // A key that climbs upwards with ".." must give no clip; just the refusal is checked, not the
  // message.
  EXPECT_FALSE(Audio::Clip("Assets/AAAssets/../../etc/passwd", error));
}

TEST_F(AudioTest, ClipsAreSharedByKeyWhileHeld) {
  auto a = Clip("beep");
  auto b = Clip("beep");
  // The same object, not merely equal content: both handles are held here, so the second request
  // must find the first clip.
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->name(), "beep");
  EXPECT_NEAR(a->length(), 0.1f, 1e-4);
}

TEST_F(AudioTest, HeadlessUsesTheNullBackendAndDummyDriverToo) {
  Audio::Init(false);
  EXPECT_STREQ(Audio::BackendName(), "null");
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Even with a device requested, the dummy driver must lead to the null backend. The variable has
  // to be set before this call and is removed afterwards so that later tests are not affected.
  Audio::Init(true);
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_STREQ(Audio::BackendName(), "null");
  EXPECT_TRUE(log.Contains("SDL_AUDIODRIVER=dummy"));
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
  AudioSource* src = NewSource();
  auto beep = Clip("beep");
  src->PlayOneShot(beep);
  src->PlayOneShot(beep, 0.5f);
  EXPECT_EQ(src->activeOneShots(), 2);
  EXPECT_EQ(Null().CountPlayed("beep"), 2);
  EXPECT_FLOAT_EQ(Null().played()[1].gain, 0.5f);
  EXPECT_FALSE(src->isPlaying());  // one-shots are not the main clip
  // 150 ms is past the 100 ms of the beep, with room for frame rounding.
  RunFor(150);
  EXPECT_EQ(src->activeOneShots(), 0);
  EXPECT_TRUE(Null().voices().empty());
}

TEST_F(AudioTest, MainClipLoopsUntilStoppedAndStopEndsOneShotsToo) {
  AudioSource* src = NewSource();
  src->setClip(Clip("beep"));
  src->setLoop(true);
  src->Play();
  // The 1 s clip still has about half a second left when Stop comes, so its disappearance proves
  // that Stop ended it.
  src->PlayOneShot(Clip("long"));
  // Five lengths of the beep, so the main clip can still be playing just because it loops.
  RunFor(500);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->activeOneShots(), 0);
  EXPECT_TRUE(Null().voices().empty());

  src->setLoop(false);
  src->Play();
  RunFor(150);
  EXPECT_FALSE(src->isPlaying()) << "a clip of 0.1 s ends by itself";
}

// A voice's gain is the source volume times the scale given at its start, and changes reach voices
// that are already playing. The one-shot started at 0.5 goes to 0.4 * 0.5 = 0.2, to 0 when muted,
// and to 0.5 once the volume is clamped from 3 to 1.
TEST_F(AudioTest, VolumeAndMuteScaleEverythingPlaying) {
  AudioSource* src = NewSource();
  src->setClip(Clip("long"));
  src->Play();
  src->PlayOneShot(Clip("long"), 0.5f);
  src->setVolume(0.4f);
  ASSERT_EQ(Null().voices().size(), 2u);
  EXPECT_FLOAT_EQ(Null().voices()[0].gain, 0.4f);
  EXPECT_FLOAT_EQ(Null().voices()[1].gain, 0.2f);
  src->setMute(true);
  EXPECT_FLOAT_EQ(Null().voices()[0].gain, 0.f);
  EXPECT_FLOAT_EQ(Null().voices()[1].gain, 0.f);
  src->setMute(false);
  src->setVolume(3.f);
  EXPECT_FLOAT_EQ(src->volume(), 1.f);
  EXPECT_FLOAT_EQ(Null().voices()[1].gain, 0.5f);
}

TEST_F(AudioTest, PauseHoldsThePositionAndPlayRestarts) {
  AudioSource* src = NewSource();
  src->setClip(Clip("long"));
  src->Play();
  RunFor(300);
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  // Twice the clip's length: if the pause let time leak in, the voice would have finished and
  // at(0) would throw.
  RunFor(2000);
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  double pos = Null().voices().at(0).position;
  // The range around 0.3 s allows for whole frames. No frame runs between UnPause and this
  // reading, so the position is the one held by the pause.
  EXPECT_GT(pos, 0.25);
  EXPECT_LT(pos, 0.4);
  src->Play();
  EXPECT_DOUBLE_EQ(Null().voices().at(0).position, 0.0);
  EXPECT_EQ(Null().voices().size(), 1u) << "Play replaces the main voice";
}

TEST_F(AudioTest, ChangingTheClipOrDestroyingTheSourceSilencesIt) {
  AudioSource* src = NewSource();
  src->setClip(Clip("long"));
  src->Play();
  src->setClip(Clip("beep"));
  // No frame runs in between: changing the clip must silence the old voice at once.
  EXPECT_TRUE(Null().voices().empty());
  src->Play();
  src->PlayOneShot(Clip("long"));
  GameObject::Destroy(src->gameObject());
  // Destruction is given one frame to take effect before the voices are counted.
  RunFrames(1);
  EXPECT_TRUE(Null().voices().empty());
}

TEST_F(AudioTest, TemplatesConfigureTheSourceAndRejectBadProperties) {
  // Registers the factories, so it must come before the lookup by name.
  LinkAudioComponents();
  const auto* make = ComponentRegistry::Find("AudioSource");
  ASSERT_TRUE(make);
  GameObject* go = GameObject::Create("a");
  std::string error;
  auto* src = dynamic_cast<AudioSource*>((*make)(
      go, {{"type", "AudioSource"}, {"clip", "Assets/AAAssets/Sounds/long.wav"}, {"loop", true}, {"volume", 0.25}, {"playOnAwake", true}, {"mute", false}},
      error));
  ASSERT_TRUE(src) << error;
  EXPECT_TRUE(src->loop());
  EXPECT_FLOAT_EQ(src->volume(), 0.25f);
  EXPECT_FALSE(src->isPlaying());
  RunFrames(1);  // playOnAwake starts with the object's first frame
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(Null().CountPlayed("long"), 1);

  // Each entry has a single fault, so a rejection can be traced to it. A template volume of 2 is
  // an error, whereas setVolume clamps such a value.
  const nlohmann::json bad[] = {
      {{"clip", "Assets/AAAssets/Sounds/none.wav"}},
      {{"clip", "Assets/AAAssets/Sounds/broken.wav"}},
      {{"clip", 3}},
      {{"loop", "yes"}},
      {{"volume", 2}},
      {{"mute", 1}},
  };
  for (const auto& props : bad) {
    // Emptied each time so that the message of the previous case cannot pass for this one's.
    error.clear();
    EXPECT_FALSE((*make)(GameObject::Create("b"), props, error)) << props.dump();
    EXPECT_FALSE(error.empty()) << props.dump();
  }
}

TEST_F(AudioTest, AssetLayerLoadsClipsAndVideosThroughTheirLoaders) {
  Audio::RegisterAssetLoaders();
  std::shared_ptr<const LoadedAsset> wav, mp4, broken;
  // The callbacks write to locals captured by reference, so the loads have to finish within this
  // test; the two frames below give them time to deliver.
  Assets::LoadAsync("Assets/AAAssets/Sounds/beep.wav", [&](auto a) { wav = a; });
  Assets::LoadAsync("Assets/AAAssets/Sounds/intro.MP4", [&](auto a) { mp4 = a; });
  Assets::LoadAsync("Assets/AAAssets/Sounds/broken.wav", [&](auto a) { broken = a; });
  RunFrames(2);
  ASSERT_TRUE(wav);
  ASSERT_TRUE(wav->As<AudioClip>());
  EXPECT_EQ(wav->As<AudioClip>()->frames(), 2205);
  ASSERT_TRUE(mp4 && mp4->As<VideoClip>());
  EXPECT_EQ(mp4->As<VideoClip>()->name(), "intro");
  // Passes if the callback delivers null or an asset that holds no AudioClip; either way no
  // playable clip may come out of the broken file.
  EXPECT_FALSE(broken && broken->As<AudioClip>());
}

TEST_F(AudioTest, VideoPlayerLoopsIntoItsTargetWithAPlaceholder) {
  std::string error;
  auto* player = GameObject::Create("Video Player")->AddComponent<VideoPlayer>();
  player->Play();
  EXPECT_FALSE(player->isPlaying()) << "nothing to play without a clip";
  player->clip = VideoClip::LoadKey("Assets/AAAssets/Sounds/intro.MP4", error);
  ASSERT_TRUE(player->clip) << error;
  auto target = std::make_shared<VideoRenderTarget>();
  player->targetTexture = target;
  player->isLooping = true;
  player->Play();
  // 8 s is longer than the nominal 5 s of a clip, so still playing afterwards shows that looping
  // skips the automatic stop.
  RunFor(8000);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(target->showingPlaceholder);
  EXPECT_GT(target->framesShown, 300);
  player->Stop();
  EXPECT_FALSE(target->showingPlaceholder);
}

TEST_F(AudioTest, UpkeepAllocatesNothingOnceWarm) {
  AudioSource* src = NewSource();
  src->setClip(Clip("long"));
  src->setLoop(true);
  src->Play();
  RunFrames(3);
  // Counting starts after three frames, so allocations made by starting the voice and by the first
  // updates are left out. From here on neither frames nor a volume change may allocate.
  test::AllocationCounter allocs;
  RunFrames(20);
  src->setVolume(0.5f);
  EXPECT_EQ(allocs.count(), 0);
}

// The device path, on SDL's "disk" driver: real mixing into a file, no sound card.
TEST_F(AudioTest, DeviceBackendMixesWithoutClipping) {
  fs::path out = root_ / "mix.raw";
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  Audio::Init(true);
  ::unsetenv("SDL_AUDIODRIVER");
  // SDL may be built without the disk driver, and Init then ends up with another backend; that is
  // no failure of the mixing under test.
  if (std::string(Audio::BackendName()) != "sdl") GTEST_SKIP() << "no SDL disk audio driver here";
  AudioSource* src = NewSource();
  src->setClip(Clip("beep"));
  src->Play();
  // Eight square waves of a quarter of full scale at once: twice full scale summed.
  for (int i = 0; i < 8; ++i) src->PlayOneShot(Clip("beep"));
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(src->activeOneShots(), 8);
  SDL_Delay(300);  // the disk driver writes in real time
  src->setVolume(0.3f);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(src->activeOneShots(), 0);
  // Has to come before the file is read: until the device is closed, the audio thread may still be
  // writing to it.
  Audio::Init(false);  // closes the device
  EXPECT_STREQ(Audio::BackendName(), "null");

  std::ifstream in(out, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  // Copies the bytes as samples in the machine's own byte order, which is what the device was
  // opened with; an odd last byte is dropped.
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  int peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  // One beep alone peaks near 8000, so more than 20000 needs several of them summed. The limiter's
  // ceiling of 0.89 lies near 29163, between the two bounds.
  EXPECT_GT(peak, 20000) << "the beeps were heard";
  EXPECT_LT(peak, 32767) << "and never clipped";
}

}  // namespace
