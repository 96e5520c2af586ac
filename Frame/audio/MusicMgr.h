#pragma once
// The one looping background track on the shared player, with a 0.5 s fade in on
// every start and a 0.5 s fade out on stop. The fades scale the whole player, so
// effects played during a fade are scaled with it.
#include <vector>

#include "Frame/audio/SoundMgr.h"

class MusicMgr : public SoundMgr<MusicMgr> {
 public:
  static constexpr float kFadeSeconds = 0.5f;

  bool Open = true;                // music on
  std::vector<int32_t> m_Musics;  // tracks started since the last completed stop

  // When on, starts track `_id` (replacing the current one at once).
  static void Play(int32_t _id);
  static void RandomPlay(int32_t _startId, int32_t randoCount);
  // Fades out, then stops the player and forgets the tracks. A track started
  // during the fade cancels the stop.
  static void Stop();
  // Records the switch only; callers start or stop the music themselves.
  static void SetMusicState(bool _state);

 private:
  static void StartTrack(const std::shared_ptr<const tt::AudioClip>& clip);
};
