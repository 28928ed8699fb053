#pragma once
// One button of the language screen. Its scene object is named like the language
// the localization service reports; it marks itself (green name, check mark) while
// that language is active, and a press selects `language` and stores it for boot.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/localization/ILanguage.h"
#include "framework/localization/ILocalizationService.h"

namespace rampline::engine::ui {
class Button;
class Text;
}  // namespace rampline::engine::ui

namespace rampline::game {

class ChangeLanguageButtonScript : public engine::Component,
                                   public Talvane::Localization::ILanguageChangeObserver {
 public:
  // Leaves the observer set even when the object goes without a destroy callback.
  ~ChangeLanguageButtonScript() override;

  std::string language;                            // the language name this button selects
  engine::Handle<engine::SceneObject> _checkMark;  // child "Checkbox"/"Mark"
  engine::Handle<engine::ui::Text> _name;          // text of child "Name"
  engine::Color _inactive{240.f / 255.f, 240.f / 255.f, 240.f / 255.f, 1.f};
  engine::Color _active{2.f / 255.f, 240.f / 255.f, 58.f / 255.f, 1.f};

  void OnFirstFrame() override;
  void OnDestroy() override;
  void OnClick();

  void OnRegisteredToLanguageChanges() override;
  void OnUnregisteredFromLanguageChanges() override {}
  void OnLanguageChanged(const Talvane::Localization::ILanguage& language) override;
  void OnLanguageChanged(const std::string& /*languageName*/) override {}

  bool IsMarked() const { return marked_; }

 private:
  void MarkFor(const Talvane::Localization::ILanguage* language);
  void Unregister();

  // Weak: the service may stop (and be released) before this button goes.
  std::weak_ptr<Talvane::Localization::ILocalizationService> service_;
  bool registered_ = false;
  engine::Handle<engine::ui::Button> button_;
  int clickToken_ = 0;
  bool marked_ = false;
};

}  // namespace rampline::game
