/*
 * Ties one language button to the localization service in both directions. The first frame finds
 * the child parts, subscribes to the press and registers as an observer. A press tells the service
 * and stores the choice but draws nothing itself; the mark is redrawn by MarkFor, from the
 * service's callbacks. Teardown can come through OnDestroy, the destructor or both.
 */
#include "game/ui/settings/ChangeLanguageButtonScript.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/constants/Constants.h"

namespace rampline::game {

using Talvane::Localization::ILanguage;

ChangeLanguageButtonScript::~ChangeLanguageButtonScript() { Unregister(); }

void ChangeLanguageButtonScript::OnFirstFrame() {
  _checkMark = sceneObject().Find("Checkbox/Mark");
  if (engine::SceneObject* name = sceneObject().Find("Name")) {
    _name = name->GetComponent<engine::ui::Text>();
  }
  if (!_checkMark || !_name) {
    engine::EngineLog::Warning("ChangeLanguageButtonScript: '" + sceneObject().Path() +
                               "' lacks its Checkbox/Mark or Name child");
  }
  if (auto* button = sceneObject().GetComponent<engine::ui::Button>()) {
    button_ = button;
    clickToken_ = button->onClick.listeners.Subscribe([this] { OnClick(); });
  }
  if (auto service = Talvane::Localization::CurrentLocalizationService()) {
    // Stored before registering, because OnRegisteredToLanguageChanges reads the active language
    // through `service_` and would otherwise find nothing to mark with.
    service_ = service;
    service->RegisterILanguageChangeObserver(*this);
  } else {
    engine::EngineLog::Warning("ChangeLanguageButtonScript: no localization service for '" +
                               sceneObject().name() + "'");
  }
}

void ChangeLanguageButtonScript::OnDestroy() {
  if (button_) button_->onClick.listeners.Unsubscribe(clickToken_);
  button_.reset();
  Unregister();
}

// Runs from OnDestroy and again from the destructor. The flag makes the second run do nothing, and
// a service already released is skipped.
void ChangeLanguageButtonScript::Unregister() {
  if (!registered_) return;
  registered_ = false;
  if (auto service = service_.lock()) service->UnregisterILanguageChangeObserver(*this);
}

void ChangeLanguageButtonScript::OnClick() {
  auto service = service_.lock();
  // The service seen at start may be gone, or none may have existed then, so the current one is
  // tried before giving up.
  if (!service) service = Talvane::Localization::CurrentLocalizationService();
  if (!service) {
    engine::EngineLog::Warning("ChangeLanguageButtonScript: no localization service, '" + language +
                               "' not selected");
    return;
  }
  // The service tells every registered button, which re-marks the whole list.
  service->SetActiveLanguage(std::string_view(language));
  engine::PreferenceStore& prefs = engine().prefs();
  prefs.SetString(Constants::SaveKeys::Language, language);
  prefs.Save();
}

void ChangeLanguageButtonScript::OnRegisteredToLanguageChanges() {
  registered_ = true;
  if (auto service = service_.lock()) MarkFor(service->ActiveLanguage());
}

void ChangeLanguageButtonScript::OnLanguageChanged(const ILanguage& newLanguage) {
  MarkFor(&newLanguage);
}

// A null `active` means no language is active and leaves the button unmarked.
void ChangeLanguageButtonScript::MarkFor(const ILanguage* active) {
  // The object's name, not `language`, decides: the scene names each button exactly
  // as the service names its language.
  marked_ = active && active->Name() == sceneObject().name();
  if (_name) _name->color = marked_ ? _active : _inactive;
  if (_checkMark) _checkMark->SetActive(marked_);
}

}  // namespace rampline::game
