#pragma once
// Scene components that own a LocalizedText and push its value into something that
// shows it: LocalizedTextSetter raises textChanged (logical order), LocalizedTextMeshProUgui
// writes the UI text of its object in display order (LocalizedTextMeshPro the same for
// world-space texts, which our UI draws alike). They observe language changes from
// creation to destruction.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "framework/core/Event.h"
#include "framework/localization/ILocalizationService.h"
#include "framework/localization/LocalizedText.h"

namespace Talvane::Localization {

class LocalizedTextComponent : public rampline::engine::Component, public ILanguageChangeObserver {
 public:
  // Leaves the observer set even when the object goes without a destroy callback.
  ~LocalizedTextComponent() override;

  LocalizedText localizedText;

  bool RegisteredInLocalizationService() const { return registered_; }
  // For code that changed `localizedText`'s fields directly.
  void MarkDirty() { localizedText.MarkDirty(); }

  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override;

  void OnRegisteredToLanguageChanges() override { registered_ = true; }
  void OnUnregisteredFromLanguageChanges() override { registered_ = false; }
  void OnLanguageChanged(const ILanguage& language) override;
  using ILanguageChangeObserver::OnLanguageChanged;

 protected:
  virtual void OnTextUpdated(const std::string& value) = 0;
  virtual void PrepareText() {}

 private:
  void Register();

  std::weak_ptr<ILocalizationService> service_;
  bool registered_ = false;
  bool subscribed_ = false;
  int valueToken_ = 0;
};

class LocalizedTextSetter : public LocalizedTextComponent {
 public:
  std::string localizedStringKey;  // legacy key, former name "localeKey"
  Event<const std::string&> textChanged;

 protected:
  void PrepareText() override;
  void OnTextUpdated(const std::string& value) override { textChanged(value); }
};
using LocaleTextSetter = LocalizedTextSetter;

class LocalizedTextMeshProUgui : public LocalizedTextComponent {
 protected:
  void OnTextUpdated(const std::string& value) override;
};

class LocalizedTextMeshPro : public LocalizedTextMeshProUgui {};

}  // namespace Talvane::Localization
