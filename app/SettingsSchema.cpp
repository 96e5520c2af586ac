#include "app/SettingsSchema.h"

#include <cstdint>

namespace app {

std::vector<tt::Settings::Rule> GameSettingRules() {
  using K = tt::Settings::Kind;
  constexpr double kInt32Max = INT32_MAX;
  return {
      {"game.version", K::String},
      {"identity.assumeVerified", K::Bool},
      // The identity service: an https base and its credential.
      {"identity.serviceUrl", K::String},
      {"identity.appCode", K::String},
      // The remote debug switch: where it is fetched and the code it must carry.
      {"devtools.switchUrl", K::String},
      {"devtools.accessCode", K::String},
      // The server link: addresses, the debug switch, time-outs in seconds.
      {"server.urlRelease", K::String},
      {"server.urlDebug", K::String},
      {"server.debugModel", K::Bool},
      {"server.connectTimeoutSeconds", K::Number, 0.1, 600},
      {"server.timeoutSeconds", K::Number, 0.1, 3600},
      {"server.caFile", K::String},
      // The desktop publisher plug-in.
      {"publisher.appKey", K::String},
      {"publisher.channel", K::String},
      {"publisher.banhao", K::String},
      {"publisher.onlineParams", K::Object},
      {"publisher.organicInstall", K::Int, 0, 1},
      {"publisher.abChannelId", K::Int, 0, kInt32Max},
      {"publisher.desktop.videoReady", K::Bool},
      {"publisher.eventLog.maxBytes", K::Int, 1024, 1 << 30},
      {"publisher.eventLog.files", K::Int, 1, 100},
      // The ad mediation account; the key is never logged. The desktop stand-in's
      // ads are ready loadSeconds after a request and can be closed after showSeconds
      // (both 0 in headless and bot runs).
      {"ads.appId", K::String},
      {"ads.appKey", K::String},
      {"ads.rewardedPlacement", K::String},
      {"ads.interstitialPlacement", K::String},
      {"ads.debug", K::Bool},
      {"ads.desktop.loadSeconds", K::Number, 0, 600},
      {"ads.desktop.showSeconds", K::Number, 0, 600},
      // Physics: a board of a few units under earth-like gravity; beyond these
      // ranges Box2D either stalls (huge iteration counts) or leaves the floats.
      {"physics.gravity", K::Number, -200, 200},
      {"physics.velocityIterations", K::Int, 1, 100},
      {"physics.positionIterations", K::Int, 1, 100},
      {"physics.allowSleep", K::Bool},
      {"physics.defaultFriction", K::Number, 0, 10},
      {"physics.defaultBounciness", K::Number, 0, 1},
      {"physics.bounceThreshold", K::Number, 0, 100},
      {"physics.queriesHitTriggers", K::Bool},
      {"render.font", K::String},
  };
}

}  // namespace app
