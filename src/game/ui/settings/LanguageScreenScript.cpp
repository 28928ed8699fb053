/*
 * Opens and closes the screen by switching its own scene object's active flag.
 */
#include "game/ui/settings/LanguageScreenScript.h"

#include "engine/SceneObject.h"

namespace rampline::game {

void LanguageScreenScript::Show() { sceneObject().SetActive(true); }

void LanguageScreenScript::Hide() { sceneObject().SetActive(false); }

}  // namespace rampline::game
