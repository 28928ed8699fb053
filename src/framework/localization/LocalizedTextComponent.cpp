/*
 * Connects a LocalizedText to a scene component: OnCreate subscribes to its value and registers
 * for language changes, and each new value goes to OnTextUpdated. A language change only marks the
 * text dirty, which brings the new translation back along the same path. OnDestroy undoes both
 * connections.
 */
#include "framework/localization/LocalizedTextComponent.h"

#include "engine/SceneObject.h"
#include "engine/ui/Text.h"
#include "framework/core/Log.h"
#include "framework/core/TextUtility.h"
#include "framework/localization/BiDi.h"

namespace Talvane::Localization {

LocalizedTextComponent::~LocalizedTextComponent() {
  if (auto service = service_.lock(); service && registered_) {
    service->UnregisterILanguageChangeObserver(*this);
  }
}

void LocalizedTextComponent::OnCreate() {
  // The order matters: an old key must be moved in before the text is computed, and the
  // subscription must exist before MarkDirty raises the first value.
  PrepareText();
  if (!subscribed_) {
    valueToken_ = localizedText.ValueUpdated.Subscribe(
        [this](const std::string& value) { OnTextUpdated(value); });
    subscribed_ = true;
  }
  Register();
  localizedText.MarkDirty();
}

void LocalizedTextComponent::OnEnable() {
  // The framework may have started after this object was made.
  if (!registered_) {
    Register();
    // Until now the text was computed without this registration and may show a bare key, so it is
    // computed again.
    if (registered_) localizedText.MarkDirty();
  }
}

void LocalizedTextComponent::Register() {
  if (registered_) return;
  if (auto service = CurrentLocalizationService()) {
    service_ = service;
    service->RegisterILanguageChangeObserver(*this);
  }
}

void LocalizedTextComponent::OnDestroy() {
  if (auto service = service_.lock()) service->UnregisterILanguageChangeObserver(*this);
  registered_ = false;
  // The handler captures this, so it must not outlive the component.
  if (subscribed_) localizedText.ValueUpdated.Unsubscribe(valueToken_);
  subscribed_ = false;
}

void LocalizedTextComponent::OnLanguageChanged(const ILanguage& /*language*/) {
  localizedText.MarkDirty();
}

// Moves a key stored in the old field into localizedText, unless that already holds something,
// which then wins. The old field is emptied either way, so a second OnCreate does not repeat the
// move or the error.
void LocalizedTextSetter::PrepareText() {
  if (localizedStringKey.empty()) return;
  if (localizedText.IsEmpty()) {
    localizedText.localizedEntry = LocalizedEntry::Key(std::move(localizedStringKey));
  } else {
    Log::ErrorFormat(
        "LocalizedTextSetter contains legacy localization key ({0}), but it cannot be restored "
        "to already filled localizedText ({1}).",
        localizedStringKey, localizedText.localizedEntry.Value());
  }
  localizedStringKey.clear();
}

void LocalizedTextMeshProUgui::OnTextUpdated(const std::string& value) {
  auto* text = sceneObject().GetComponent<rampline::engine::ui::Text>();
  // An object without a Text component simply shows nothing.
  if (!text) return;
  // The UI text draws what it is given in display order: right-to-left script is
  // reordered and joined here, as labels do.
  text->SetText(Utility::TextUtility::IsAnyCharacterRightToLeft(value) ? BiDi::ApplyBiDi(value)
                                                                       : value);
}

}  // namespace Talvane::Localization
