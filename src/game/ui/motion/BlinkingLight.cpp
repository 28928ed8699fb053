#include "game/ui/motion/BlinkingLight.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/render/Light.h"

namespace rampline::game {

void BlinkingLight::OnFirstFrame() {
  if (!light) light = sceneObject().GetComponent<engine::render::Light>();
  if (light) light->SetColor(color1);
}

void BlinkingLight::OnFrame() {
  timer += engine().time().deltaTime();
  if (timer <= delay) return;
  // Exactly color1 goes to color2; anything else (another script tinted it) back to color1.
  if (light) light->SetColor(light->color == color1 ? color2 : color1);
  timer = 0.f;
}

}  // namespace rampline::game
