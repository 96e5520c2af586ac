/*
 * Exercises the effect, music and video managers against a null audio backend that records what
 * was played. The fixture writes small tables and generated clips to a temporary asset root and
 * builds the two player objects that boot would supply. Tests then issue requests, step frames
 * until the loads have answered, and read the shared player and the backend's records. Tests of
 * fades step time in milliseconds against the 500 ms fade, and those needing an immediate start
 * load the clips beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/audio/MusicMgr.h"
#include "Frame/audio/VideoMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Files.h"
#include "engine/prefs/Prefs.h"
#include "testkit/TestKit.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV of `seconds` of a square wave.
std::string Wav(float seconds) {
  // Appends the low n bytes of v, lowest first, as WAV requires: put(s, 8000, 4) adds 40 1F 00 00
  // in hex.
  auto put = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const uint32_t rate = 8000, frames = static_cast<uint32_t>(seconds * rate);
  std::string s = "RIFF";
  // The RIFF size counts what follows this field: 36 header bytes plus two per frame. A 0.3 s clip
  // has 2400 frames, so 4836 here and 4800 in the data chunk.
  put(s, 36 + frames * 2, 4);
  s += "WAVEfmt ";
  put(s, 16, 4);
  put(s, 1, 2);
  put(s, 1, 2);
  put(s, rate, 4);
  put(s, rate * 2, 4);
  put(s, 2, 2);
  put(s, 16, 2);
  s += "data";
  put(s, frames * 2, 4);
  // The sign flips every 10 frames, a 20-frame period, which is 400 Hz at 8000 frames a second. As
  // signed 16-bit values the two levels are 8192 and -8192.
  for (uint32_t i = 0; i < frames; ++i) put(s, (i / 10) % 2 ? 0x2000 : 0xE000, 2);
  return s;
}

class SoundMgrTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldRoot_ = tt::Files::AssetRoot();
    // The process id keeps test processes running side by side out of each other's files.
    root_ = fs::temp_directory_path() / ("tt_soundmgr_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "Sounds");
    fs::create_directories(root_ / "DataTables/Tables");
    // Row 30500 names a clip that is never written, for the missing-file case; 39999 has no row at
    // all.
    Write("DataTables/Tables/Sounds.txt",
          "ID|AssetPath\n30001|music_a\n30002|music_b\n30006|merge_6\n30007|merge_7\n30008|merge_8\n"
          "30032|click\n30068|outofballs\n30500|nofile\n");
    Write("DataTables/Tables/Videos.txt", "ID|AssetPath\n1|intro\n");
    for (const char* name : {"music_a", "music_b"}) Write(std::string("Sounds/") + name + ".wav", Wav(4.f));
    for (const char* name : {"merge_6", "merge_7", "merge_8", "click", "outofballs"})
      Write(std::string("Sounds/") + name + ".wav", Wav(0.3f));
    Write("Sounds/intro.MP4", "placeholder");
    tt::Files::SetAssetRoot(root_.string());

    // The start scene's players, as boot finds them.
    tt::GameObject* main = tt::GameObject::Create("MainScript");
    tt::GameObject* audio = tt::GameObject::Create("Audio Source");
    tt::GameObject* video = tt::GameObject::Create("Video Player");
    audio->transform()->SetParent(main->transform());
    video->transform()->SetParent(main->transform());
    // Bare objects are enough, since each manager's Player() adds its component on first use.
    CommonRoot::AudioSource = audio;
    CommonRoot::VideoPlayer = video;
  }
  void TearDown() override {
    // The old root goes back before the directory is deleted, so nothing is left pointing at
    // removed files.
    tt::Files::SetAssetRoot(oldRoot_);
    EngineTest::TearDown();
    fs::remove_all(root_);
  }
  void Write(const std::string& rel, const std::string& bytes) { std::ofstream(root_ / rel, std::ios::binary) << bytes; }

  tt::NullAudioBackend& Null() { return *tt::Audio::Null(); }
  tt::AudioSource* Player() { return AudioMgr::Player(); }
  // Loads answer on later frames the first time; a few frames settle them.
  void Settle() { RunFrames(3); }
  int Played(const char* clip) { return Null().CountPlayed(clip); }
  std::string PlayerClip() { return Player()->clip() ? Player()->clip()->name() : ""; }

  fs::path root_;
  std::string oldRoot_;
};

TEST_F(SoundMgrTest, EffectPlaysOnceOnTheSharedPlayerAndTwiceWhenAskedTwice) {
  AudioMgr::Play(30032);
  EXPECT_EQ(Played("click"), 0) << "the first load answers on a later frame";
  Settle();
  EXPECT_EQ(Played("click"), 1);
  EXPECT_EQ(AudioMgr::Instance().m_Path, "click");
  RunFor(400);  // the 0.3 s clip ends
  EXPECT_EQ(Player()->activeOneShots(), 0);
  // Cached now: both plays of one frame start at once and overlap.
  AudioMgr::Play(30032);
  AudioMgr::Play(30032);
  // One play from the first half plus the two just made, counted without running a frame.
  EXPECT_EQ(Played("click"), 3);
  EXPECT_EQ(Player()->activeOneShots(), 2);
  EXPECT_FALSE(Player()->isPlaying()) << "effects never take the music's place";
}

TEST_F(SoundMgrTest, TwoPlaysBeforeTheFirstLoadStillPlayTwice) {
  AudioMgr::Play(30068);
  // Installs the handler again while the first fetch is pending; both handlers do the same, so
  // each fetch still plays its clip.
  AudioMgr::Play(30068);
  Settle();
  EXPECT_EQ(Played("outofballs"), 2);
}

TEST_F(SoundMgrTest, EffectsOffDropRequestsAndOnDoesNotReplayThem) {
  AudioMgr::SetAudioState(false);
  EXPECT_FALSE(AudioMgr::Instance().Open);
  AudioMgr::Play(30032);
  AudioMgr::RandomPlay(30006, 3);
  Settle();
  AudioMgr::SetAudioState(true);
  Settle();
  EXPECT_TRUE(Null().played().empty());
  AudioMgr::Play(30068);
  Settle();
  EXPECT_EQ(Played("outofballs"), 1);
}

TEST_F(SoundMgrTest, RandomPlayPicksEveryIdOfTheRangeAndNoOther) {
  AudioMgr::Play(30006);  // warm the table and one clip
  Settle();
  // Drops the warm-up play, which would make the total below 61 instead of 60.
  Null().ClearPlayed();
  // With three equally likely ids, the chance that 60 draws miss one is about 3 * (2/3)^60, under
  // one in a billion.
  for (int i = 0; i < 60; ++i) {
    AudioMgr::RandomPlay(30006, 3);
    RunFrames(1);
  }
  // Lets a clip first requested in the last rounds arrive before the plays are counted.
  RunFrames(3);
  std::set<std::string> seen;
  for (const auto& p : Null().played()) seen.insert(p.clip);
  EXPECT_EQ(seen, (std::set<std::string>{"merge_6", "merge_7", "merge_8"}));
  EXPECT_EQ(Null().played().size(), 60u);
}

TEST_F(SoundMgrTest, SwitchesAreRecordedInTheSoundsStoreAndWrittenOnPause) {
  tt::Logger::ResetCounts();
  AudioMgr::SetAudioState(false);
  MusicMgr::SetMusicState(false);
  auto& store = JSoundsDataMgr::Instance();
  EXPECT_TRUE(store.dataChange);
  EXPECT_FALSE(store.GetAudioSwitch());
  EXPECT_FALSE(store.GetMusicSwitch());
  store.WriteData();  // what the pause does
  EXPECT_EQ(tt::Prefs::GetString("SoundsData"), R"({"Audio":0,"Music":0})");
  AudioMgr::SetAudioState(true);
  EXPECT_TRUE(store.GetAudioSwitch());
  EXPECT_TRUE(store.dataChange);
}

TEST_F(SoundMgrTest, MusicStartsSilentAndFadesInToFullInHalfASecond) {
  MusicMgr::Play(30001);
  RunFrames(2);
  ASSERT_EQ(PlayerClip(), "music_a");
  EXPECT_TRUE(Player()->loop());
  EXPECT_TRUE(Player()->isPlaying());
  EXPECT_LT(Player()->volume(), 0.2f);
  // About halfway through the fade. The bounds are loose so that the check does not depend on the
  // easing curve or the exact frame times.
  RunFor(250);
  EXPECT_GT(Player()->volume(), 0.2f);
  EXPECT_LT(Player()->volume(), 1.f);
  RunFor(300);
  EXPECT_FLOAT_EQ(Player()->volume(), 1.f);
  EXPECT_EQ(MusicMgr::Instance().m_Musics, std::vector<int32_t>{30001});
  // Ten seconds is well past the 4 s clip, so a track that did not loop would have ended.
  RunFor(10000);
  EXPECT_TRUE(Player()->isPlaying()) << "the track loops";
}

TEST_F(SoundMgrTest, ANewTrackReplacesTheCurrentOneAtOnceWithAFreshFadeIn) {
  MusicMgr::Play(30001);
  MusicMgr::Play(30002);  // warms both
  Settle();
  RunFor(600);
  ASSERT_FLOAT_EQ(Player()->volume(), 1.f);
  MusicMgr::Play(30001);
  EXPECT_EQ(PlayerClip(), "music_a");
  EXPECT_FLOAT_EQ(Player()->volume(), 0.f);
  int voices = 0;
  // Adds 1 for each looping voice, so one-shot effects would not count.
  for (const auto& v : Null().voices()) voices += v.loop;
  EXPECT_EQ(voices, 1) << "one track at a time";
  RunFor(550);
  EXPECT_FLOAT_EQ(Player()->volume(), 1.f);
}

TEST_F(SoundMgrTest, StopFadesOutThenStopsAndForgetsTheTracks) {
  MusicMgr::Play(30001);
  Settle();
  RunFor(600);
  MusicMgr::Stop();
  RunFor(250);
  EXPECT_TRUE(Player()->isPlaying());
  EXPECT_LT(Player()->volume(), 0.9f);
  EXPECT_GT(Player()->volume(), 0.f);
  // 550 ms in total since the stop, just past the fade's end, where its completion has run.
  RunFor(300);
  EXPECT_FALSE(Player()->isPlaying());
  EXPECT_FLOAT_EQ(Player()->volume(), 1.f) << "volume back to full for the effects";
  EXPECT_TRUE(MusicMgr::Instance().m_Musics.empty());
  EXPECT_TRUE(Null().voices().empty());
  // Clips stay cached: the next start answers in the same call.
  MusicMgr::Play(30001);
  EXPECT_TRUE(Player()->isPlaying());
}

TEST_F(SoundMgrTest, ATrackStartedDuringTheFadeOutCancelsTheStop) {
  MusicMgr::Play(30001);
  MusicMgr::Play(30002);
  Settle();
  RunFor(600);
  MusicMgr::Stop();
  RunFor(200);
  // The stop would complete at 500 ms; this start comes at 200 ms and kills it. Both clips are
  // cached, so either draw starts within the call.
  MusicMgr::RandomPlay(30001, 2);
  RunFor(1000);
  EXPECT_TRUE(Player()->isPlaying());
  EXPECT_FLOAT_EQ(Player()->volume(), 1.f);
  // The list is cleared only by a completed stop, so the ids still being there shows that the
  // completion never ran.
  EXPECT_FALSE(MusicMgr::Instance().m_Musics.empty());
  std::string clip = PlayerClip();
  EXPECT_TRUE(clip == "music_a" || clip == "music_b") << clip;
}

TEST_F(SoundMgrTest, MusicSwitchOnlyRecordsAndGatesNewStarts) {
  MusicMgr::Play(30001);
  Settle();
  MusicMgr::SetMusicState(false);
  EXPECT_TRUE(Player()->isPlaying()) << "the switch neither starts nor stops";
  MusicMgr::Stop();
  RunFor(600);
  // Returns at the switch before recording the id, which is why the list is still empty at the
  // end.
  MusicMgr::Play(30002);
  MusicMgr::RandomPlay(30001, 2);
  Settle();
  EXPECT_FALSE(Player()->isPlaying());
  EXPECT_TRUE(MusicMgr::Instance().m_Musics.empty());
}

TEST_F(SoundMgrTest, ATrackArrivingAfterMusicWasSwitchedOffStaysSilent) {
  MusicMgr::Play(30002);  // not loaded yet
  // Falls between request and clip: Play has already passed its own switch check, so only the
  // second check in StartTrack can keep the track silent.
  MusicMgr::SetMusicState(false);
  MusicMgr::Stop();
  RunFor(600);
  EXPECT_FALSE(Player()->isPlaying());
  EXPECT_EQ(Played("music_b"), 0);
}

TEST_F(SoundMgrTest, MusicFadesScaleEffectsOnTheSharedPlayer) {
  MusicMgr::Play(30001);
  AudioMgr::Play(30032);
  Settle();
  // Still inside the 500 ms fade-in, even with the settling frames added, so the player is below
  // full volume for the next effect.
  RunFor(100);
  AudioMgr::Play(30032);
  const auto& last = Null().played().back();
  EXPECT_EQ(last.clip, "click");
  EXPECT_LT(last.gain, 0.6f) << "an effect during the fade-in is quieter";
}

TEST_F(SoundMgrTest, UnknownIdsAndMissingClipsPlayNothing) {
  // Three ways to fail: an effect without a row, a row without a file, and music without a row.
  AudioMgr::Play(39999);
  AudioMgr::Play(30500);
  MusicMgr::Play(39999);
  Settle();
  EXPECT_TRUE(Null().played().empty());
  EXPECT_FALSE(Player()->isPlaying());
  EXPECT_TRUE(log.Contains("nofile.wav")) << "the asset layer names the missing file";
}

TEST_F(SoundMgrTest, DisposedClipsLoadAgainOnTheNextPlay) {
  AudioMgr::Play(30032);
  Settle();
  // Finds the row again to build the same clip key that Play uses, so it releases exactly that
  // cache entry.
  AudioMgr::Instance().DisposeReference(30032);
  RunFrames(1);
  AudioMgr::Play(30032);
  Settle();
  EXPECT_EQ(Played("click"), 2);
}

TEST_F(SoundMgrTest, WithoutTheStartSceneNothingPlaysAndNothingBreaks) {
  CommonRoot::AudioSource = nullptr;
  AudioMgr::Play(30032);
  MusicMgr::Play(30001);
  Settle();
  // Without a player there is no fade to wait for: Stop clears the id that Play recorded at once,
  // so no frames are run before the check.
  MusicMgr::Stop();
  EXPECT_TRUE(Null().played().empty());
  EXPECT_TRUE(MusicMgr::Instance().m_Musics.empty());
}

TEST_F(SoundMgrTest, VideoPlaysLoopingIntoItsTargetOnly) {
  VideoMgr::PlayVideo(1, nullptr);
  Settle();
  tt::VideoPlayer* player = VideoMgr::Player();
  ASSERT_TRUE(player->clip);
  EXPECT_EQ(player->clip->name(), "intro");
  EXPECT_FALSE(player->isPlaying()) << "no target: the clip is only handed over";

  auto target = std::make_shared<tt::VideoRenderTarget>();
  VideoMgr::PlayVideo(1, target);
  Settle();
  EXPECT_EQ(VideoMgr::Instance().m_RenderTexture, target);
  EXPECT_TRUE(player->isPlaying());
  EXPECT_TRUE(player->isLooping);
  EXPECT_EQ(player->targetTexture, target);
  EXPECT_TRUE(target->showingPlaceholder);
  // The request ends at the missing row, before the player is touched, so the earlier video keeps
  // running.
  VideoMgr::PlayVideo(7, target);  // no such row
  Settle();
  EXPECT_TRUE(player->isPlaying());
}

}  // namespace
