/*
 * Collects the names of the context slots that are still null, so a wiring check sees every gap at
 * once, where an accessor stops at the one slot it was asked for.
 */
#include "game/context/LevelContext.h"

namespace game {

std::vector<std::string> LevelContext::Missing() const {
  std::vector<std::string> out;
  // Taking a const void pointer lets one lambda test slots of unrelated interface types.
  auto check = [&out](const void* slot, const char* name) {
    if (!slot) out.emplace_back(name);
  };
  // The list is kept by hand: a slot added to the context or to PanelLinks goes unreported until
  // it gets a line here, at its place in the declaration order.
  check(play, "play");
  check(flow, "flow");
  check(level, "level");
  check(ballRules, "ballRules");
  check(targets, "targets");
  check(draws, "draws");
  check(panelLevel, "panelLevel");
  check(bonusRules, "bonusRules");
  check(balls, "balls");
  check(obstacleBalls, "obstacleBalls");
  check(pipeline, "pipeline");
  check(obstacles, "obstacles");
  check(ballObstacles, "ballObstacles");
  check(energy, "energy");
  check(energyPanel, "energyPanel");
  check(effects, "effects");
  check(prepared, "prepared");
  check(preparePanel, "preparePanel");
  check(scene, "scene");
  check(board, "board");
  check(hearts, "hearts");
  check(propTargets, "propTargets");
  check(props, "props");
  check(town, "town");
  check(panels.levelHud, "levelHud");
  check(panels.targetSlots, "targetSlots");
  check(panels.drop, "drop");
  check(panels.points, "points");
  check(panels.bands, "bands");
  check(panels.heartViews, "heartViews");
  check(panels.propPanels, "propPanels");
  check(panels.townPanels, "townPanels");
  check(panels.energyLock, "energyLock");
  return out;
}

}  // namespace game
