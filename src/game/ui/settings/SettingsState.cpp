/*
 * Builds a JSON snapshot from the scene's objects and the localization service. The marked button
 * and the active language are read independently, so a dump can show that they disagree.
 */
#include "game/ui/settings/SettingsState.h"

#include "engine/Engine.h"
#include "framework/localization/ILocalizationService.h"
#include "game/ui/settings/ChangeLanguageButtonScript.h"
#include "game/ui/settings/SoundButtonScript.h"

namespace rampline::game {

nlohmann::json DumpSettingsState(engine::Engine& engine) {
  nlohmann::json out = nlohmann::json::object();
  // The settings and language screens are usually closed: look at inactive objects too.
  auto* sound = engine.FindObjectOfType<SoundButtonScript>(true);
  // Null means that no sound switch exists, which differs from one showing "off".
  out["soundSwitch"] =
      sound ? nlohmann::json(sound->ShowsSoundOn() ? "on" : "off") : nlohmann::json();
  nlohmann::json marked = nlohmann::json::array();
  for (auto* button : engine.FindObjectsOfType<ChangeLanguageButtonScript>(true)) {
    if (button->IsMarked()) marked.push_back(button->sceneObject().name());
  }
  // One marked button gives its name. None gives null; two also give null here, and both names
  // then appear under "markedLanguages".
  out["markedLanguage"] = marked.size() == 1 ? marked[0] : nlohmann::json();
  if (marked.size() > 1) out["markedLanguages"] = marked;
  const auto service = Talvane::Localization::CurrentLocalizationService();
  const auto* active = service ? service->ActiveLanguage() : nullptr;
  out["activeLanguage"] = active ? nlohmann::json(active->Name()) : nlohmann::json();
  return out;
}

}  // namespace rampline::game
