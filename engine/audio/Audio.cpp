/*
 * Keeps one server, built on first need, that owns the playing backend, the list of live sources
 * and a weak cache of clips. Its frame hook moves the backend on first and then lets the sources
 * drop voices that ended. A process-state reset detaches the sources still listed and deletes the
 * server; the next call that needs one builds it anew. Calls that can arrive during teardown test
 * g_server directly, so they never bring a server back.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/audio/VideoPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace tt {

namespace {

struct AudioServer {
  std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
  std::vector<AudioSource*> sources;  // nulls mark leavers until the next compaction
  bool sourcesHaveHoles = false;
  // Weak, so the cache keeps no clip alive. An expired entry stays until its key is loaded again.
  std::unordered_map<std::string, std::weak_ptr<const AudioClip>> clips;
  int generation = 0;

  // The backend goes first so that a voice ending this frame already counts as inactive when its
  // source asks. Holes are erased after the loop, because removing entries during it would shift
  // the list being walked.
  void Tick() {
    backend->Update(Time::unscaledDeltaTime());
    for (AudioSource* s : sources)
      if (s) s->Tick();
    if (sourcesHaveHoles) {
      std::erase(sources, nullptr);
      sourcesHaveHoles = false;
    }
  }
};

AudioServer* g_server = nullptr;

AudioServer& Server() {
  if (!g_server) {
    g_server = new AudioServer();
    // Noted at creation, so that others can tell this server from one built after a reset.
    g_server->generation = ProcessState::Generation();
    ProcessState::OnReset([] {
      // Sources that outlive the server (torn down later) must not reach it.
      for (AudioSource* s : g_server->sources)
        if (s) s->DetachFromServer();
      delete g_server;
      g_server = nullptr;
    });
    Engine::Get().AddHook(Phase::Tweens, "audio", [] {
      // Reads the global and captures no pointer, so a call after the reset finds null and does
      // nothing.
      if (g_server) g_server->Tick();
    });
  }
  return *g_server;
}

}  // namespace

void Audio::Init(bool windowed) {
  AudioServer& s = Server();
  // Stays empty when a device opens; otherwise it holds the reason, shown in brackets in the log
  // line.
  std::string why;
  std::unique_ptr<AudioBackend> chosen;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!windowed)
    why = "headless";
  else if (driver && std::strcmp(driver, "dummy") == 0)
    why = "SDL_AUDIODRIVER=dummy";
  else
    chosen = SdlAudioBackend::Open(why);
  if (!chosen) chosen = std::make_unique<NullAudioBackend>();
  // Voices of the old backend mean nothing to the new one.
  for (AudioSource* src : s.sources)
    if (src) src->ForgetVoices();
  s.backend = std::move(chosen);
  Logger::Info(std::string("audio: ") + s.backend->name() + (why.empty() ? "" : " (" + why + ")"));
}

void Audio::RegisterAssetLoaders() {
  // The asset layer's loader table lives as long as its process state.
  static int registeredIn = -1;
  // After a reset the generation differs, so the loaders are registered again; within one
  // generation a repeat call ends here.
  if (registeredIn == ProcessState::Generation()) return;
  registeredIn = ProcessState::Generation();
  Assets::RegisterLoader(".wav", [](LoadedAsset& asset, std::string& error) {
    auto clip = AudioClip::FromWav(std::move(asset.bytes), AssetCatalogue::BaseName(asset.key), error);
    asset.bytes.clear();  // the clip keeps its samples only
    if (!clip) return false;
    // The payload slot does not take a pointer to const, so const is cast away here and
    // payloadType records the real type.
    asset.payload = std::const_pointer_cast<AudioClip>(clip);
    asset.payloadType = typeid(AudioClip);
    return true;
  });
  Assets::RegisterLoader(".MP4", [](LoadedAsset& asset, std::string& error) {
    // The video clip is given just a name and a byte count, so this loader has no failure path.
    asset.payload = VideoClip::FromBytes(AssetCatalogue::BaseName(asset.key), asset.bytes.size());
    asset.payloadType = typeid(VideoClip);
    return true;
  });
}

AudioBackend& Audio::Backend() { return *Server().backend; }
const char* Audio::BackendName() { return Server().backend->name(); }
NullAudioBackend* Audio::Null() { return dynamic_cast<NullAudioBackend*>(Server().backend.get()); }
int Audio::Generation() { return Server().generation; }

std::shared_ptr<const AudioClip> Audio::Clip(std::string_view key, std::string& error) {
  AudioServer& s = Server();
  auto it = s.clips.find(std::string(key));
  // An entry whose clip has died fails to lock and falls through to a fresh load, which overwrites
  // it. A failed load is not stored, so the next call tries again.
  if (it != s.clips.end())
    if (auto clip = it->second.lock()) return clip;
  auto clip = AudioClip::LoadKey(key, error);
  if (clip) s.clips[std::string(key)] = clip;
  return clip;
}

void Audio::ForgetClip(uint64_t serial) {
  if (g_server) g_server->backend->ForgetClip(serial);
}

void Audio::Register(AudioSource* source) { Server().sources.push_back(source); }

void Audio::Unregister(AudioSource* source) {
  if (!g_server) return;
  // The slot is set to null and not erased, as a source may leave while Tick is walking the list.
  auto it = std::find(g_server->sources.begin(), g_server->sources.end(), source);
  if (it != g_server->sources.end()) {
    *it = nullptr;
    g_server->sourcesHaveHoles = true;
  }
}

}  // namespace tt
