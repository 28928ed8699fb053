/*
 * Swings the arrow between the two limits and turns its angle into a reward multiplier. The angle
 * is not stored in a field: each frame reads it from the arrow's rotation, moves it and writes it
 * back, and GetMultiplier reads the same rotation.
 */
#include "game/ui/EndScreenAdBonusScript.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {

int EndScreenAdBonusScript::MultiplierForAngle(float z) {
  // A border belongs to the range below it: exactly 37 gives 3, and anything just above gives 2.
  if (z > 37.f) return 2;
  if (z > -34.f) return 3;
  if (z > -78.f) return 4;
  if (z > -110.f) return 5;
  return 6;
}

float EndScreenAdBonusScript::ArrowAngle() const {
  if (!arrow) return 0.f;
  const engine::Quat q = arrow->transform().localRotation();
  float z =
      glm::degrees(std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z)));
  if (z >= 180.f) z -= 360.f;
  // The angle went through a quaternion: round off the float noise so that an
  // arrow set to a border reads back exactly at that border.
  return std::round(z * 1000.f) / 1000.f;
}

void EndScreenAdBonusScript::SetArrowAngle(float z) {
  if (arrow) {
    arrow->transform().SetLocalRotation(engine::QuatFromEulerDegrees(engine::Vec3(0.f, 0.f, z)));
  }
}

void EndScreenAdBonusScript::OnFirstFrame() {
  SetArrowAngle(maxRotation);
  // Taken from the starting angle so that the first frame does not tick merely because the field
  // was 0.
  _lastMultiplier = GetMultiplier();
}

void EndScreenAdBonusScript::OnFrame() {
  if (stop) return;
  float z = ArrowAngle();
  z += engine().time().unscaledDeltaTime() * speed * static_cast<float>(dir);
  if (z > maxRotation || z < -maxRotation) {
    // At 720 degrees a second a 0.02 s frame moves 14.4 degrees: from -130 the arrow would reach
    // -144.4, so it is held at -137 and turned round.
    dir = z > maxRotation ? -1 : 1;
    z = z > maxRotation ? maxRotation : -maxRotation;
  }
  SetArrowAngle(z);
  const int m = GetMultiplier();
  // Multiplied in 64 bits, then clamped, so a large reward cannot overflow int.
  if (cash)
    cash->SetText(std::to_string(SavedProgress::ClampToInt(static_cast<int64_t>(m) * baseCash)) +
                  "<sprite index=0>");
  if (m != _lastMultiplier) {
    const GameSettings& settings = GameSettings::Instance();
    // PlayOneShot2D skips a missing clip and a switched-off "Sound".
    GameAudioSource::PlayOneShot2D(settings.minigameTickClip, settings.audioVolume);
  }
  _lastMultiplier = m;
}

}  // namespace rampline::game
