/*
 * Lays out a horizontal course along negative z from this object's position. CreateRamps picks the
 * obstacle count and spacing for the stage, places the copies and connects their triggers to the
 * level, then sets the end ramp and the barrier behind them. Both are optional, and all distances
 * are measured from the position read at the start.
 */
#include "game/course/CreateRampObstacles.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "game/constants/Constants.h"
#include "game/course/ObstacleScript.h"
#include "game/course/TemplatePlacement.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {
namespace {

using engine::Vec3;

constexpr float kLiftAboveCourse = 0.1f;
constexpr float kBarrierBeyondEndRamp = 30.f;
constexpr float kVariantOneDrop = 0.25f;

}  // namespace

void CreateRampObstacles::CreateRamps(int stageId, GameControllerScript* script, int carVariant) {
  const bool bonus = Constants::IsBonusLevel(stageId);
  const int sceneIndex = Constants::SceneIndex(stageId);
  const int count = bonus
                        ? Constants::GameValues::BonusLevelObstacleCount
                        : Constants::GameValues::BaseObstacleCount[static_cast<size_t>(sceneIndex)];
  const Vec3 o = transform().position();
  if (bonus) {
    firstTargetOffset = 22.5f;
    targetOffset = 8.f;
    lastTargetOffset = 30.f;
    angleRange = 5.f;
    const Vec3 scale = transform().localScale();
    transform().SetLocalScale(Vec3(3.f, 3.5f, scale.z));
  }
  _placed.clear();
  // Starts at the first template on each call, so the sequence repeats: three templates give 0, 1,
  // 2, 0. Only the turns differ between runs.
  size_t next = 0;
  for (int i = 0; i < count; ++i) {
    engine::TemplateRef source;
    if (bonus) {
      source = bonusLevelPrefab;
    } else if (!obstaclePrefabs.empty()) {
      source = obstaclePrefabs[next];
      next = (next + 1) % obstaclePrefabs.size();
    }
    if (!source) {
      engine::EngineLog::Warning("CreateRamps: no obstacle template for obstacle " +
                                 std::to_string(i));
      // The slot stays empty and later obstacles keep their places, so placed() can be shorter
      // than the count.
      continue;
    }
    const Vec3 own = TemplatePosition(*source);
    // The template's own position shifts x and y only; z comes from the spacing alone. With the
    // default offsets, obstacle 2 stands at o.z - 16 - 15, which is 31 before the start.
    const Vec3 at(o.x + own.x, o.y + own.y + kLiftAboveCourse,
                  o.z - targetOffset * static_cast<float>(i) - firstTargetOffset);
    // The default angleRange of 30 gives turns from 60 to 120 degrees, the bonus value of 5 from
    // 85 to 95.
    const float turn = 90.f + engine().random().Range(-angleRange, angleRange);
    engine::SceneObject* copy =
        engine().Instantiate(*source, at, engine::QuatFromEulerDegrees(Vec3(0.f, turn, 0.f)));
    if (!copy) continue;
    _placed.emplace_back(copy);
    engine::SceneObject* trigger = copy->Find("Trigger");
    ObstacleScript* obstacle = trigger ? trigger->GetComponent<ObstacleScript>() : nullptr;
    if (obstacle) {
      obstacle->gcScript = script;
    } else {
      engine::EngineLog::Warning("CreateRamps: '" + source->name() + "' has no scoring Trigger");
    }
  }
  if (carVariant == 1 && !bonus && (sceneIndex == 3 || sceneIndex == 4)) {
    // Lowers this object alone: the obstacles are already placed, and the end ramp below still
    // uses the height in o.
    transform().SetPosition(transform().position() - Vec3(0.f, kVariantOneDrop, 0.f));
  }
  // Ten obstacles at the default offsets put the end ramp at o.z - 97.5, which is 10.5 past the
  // last obstacle at o.z - 87.
  if (endRamp) {
    endRamp->transform().SetPosition(
        Vec3(o.x, o.y, o.z - targetOffset * static_cast<float>(count) - lastTargetOffset));
  }
  if (barrier) {
    const Vec3 base =
        endRamp ? endRamp->transform().position()
                : Vec3(o.x, o.y, o.z - targetOffset * static_cast<float>(count) - lastTargetOffset);
    barrier->transform().SetPosition(base + Vec3(0.f, 0.f, -kBarrierBeyondEndRamp));
  }
}

}  // namespace rampline::game
