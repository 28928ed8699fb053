#pragma once
// The framework's localization service: reads the "localization" configuration node,
// picks the start-up language (platform language, else the default language, else an
// English one, else the first supported), answers look-ups from the document's
// translation tables, tells observers about language changes, checks fonts against a
// language's texts and puts right-to-left text into display order.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Config.h"
#include "framework/core/SmartProperty.h"
#include "framework/localization/ILocalizationService.h"
#include "framework/localization/LocalizationConfigNodeController.h"

namespace Talvane::Localization {

struct FontValidationData {
  std::vector<std::string> supportedLanguage;
  std::vector<std::string> checkedLanguages;
};

class LocalizationService : public ILocalizationService, public AsyncCoreService {
 public:
  LocalizationService() = default;
  ~LocalizationService() override;

  // The configuration to read at start (tools, tests); none: the facade's, else the
  // shipped document.
  void UseConfig(std::shared_ptr<Config> config) { config_ = std::move(config); }

  const ILanguage* ActiveLanguage() const override { return activeLanguage_; }
  const ILanguage* GetLanguage(std::string_view name) const override;
  std::vector<const ILanguage*> GetAllLanguages() const override;
  std::vector<std::string> GetAllLanguageNames() const override;

  std::string GetString(std::string_view key) const override;
  std::string GetString(std::string_view key, std::string_view languageName) const override;
  std::string GetString(std::string_view key, const ILanguage* language) const override;
  bool TryGetString(std::string_view key, std::string& value) const override;
  bool TryGetString(std::string_view key, std::string_view languageName,
                    std::string& value) const override;
  bool TryGetString(std::string_view key, const ILanguage* language,
                    std::string& value) const override;
  std::string GetStringFormat(std::string_view key,
                              const std::vector<std::string>& values) const override;
  bool TryGetStringFormat(std::string_view key, std::string& value,
                          const std::vector<std::string>& values) const override;
  std::vector<std::string> GetAllStrings() const override;
  std::vector<std::string> GetAllStrings(const ILanguage* language) const override;

  void SetActiveLanguage(const ILanguage* language) override;
  void SetActiveLanguage(std::string_view languageName) override;
  void SetActiveLanguage(int platformLanguageCode) override;

  void RegisterILanguageChangeObserver(ILanguageChangeObserver& observer) override;
  void UnregisterILanguageChangeObserver(ILanguageChangeObserver& observer) override;
  size_t ObserverCount() const;

  std::string ApplyBiDi(std::string_view text) const override;

  bool FontSupportsLanguage(const rampline::engine::ui::Font* font,
                            const ILanguage* language) override;
  std::shared_ptr<rampline::engine::ui::Font> ValidateFont(
      const std::shared_ptr<rampline::engine::ui::Font>& font,
      std::string_view languageName) override;
  std::shared_ptr<rampline::engine::ui::Font> ValidateFontForCurrentLanguage(
      const std::shared_ptr<rampline::engine::ui::Font>& font) override;

  std::shared_ptr<const LocalizationConfigNode> ConfigNode() const override {
    return controller_.configNode;
  }
  // The chosen language name (unbound: this product has no data service).
  const SmartProperty<std::string>& ActiveLanguageProperty() const {
    return activeLanguageProperty_;
  }

 protected:
  void OnInitialize(InitializeCallback callback) override;
  void OnDeinitialize(DeinitializeCallback callback) override;

 private:
  bool TryGetStringImpl(std::string_view key, const ILanguage* language, std::string& value,
                        const char* caller) const;
  bool ObserverRegistered(ILanguageChangeObserver* observer) const;
  // Logs `message` the first time it is seen; repeated failures (a label asking every
  // frame, a stale stored name) must not flood the log.
  bool FirstReport(const std::string& message) const;

  std::shared_ptr<Config> config_;
  LocalizationConfigNodeController controller_;
  const ILanguage* activeLanguage_ = nullptr;
  SmartProperty<std::string> activeLanguageProperty_;
  std::string dataContainerKey_;
  std::map<std::string, FontValidationData> fontSupport_;  // by font name

  mutable std::mutex observersLock_;
  std::vector<ILanguageChangeObserver*> languageChangeObservers_;  // registration order

  mutable std::mutex reportedLock_;
  mutable std::set<std::string> reported_;
};

// Former names of the service.
using LocaleService = LocalizationService;

}  // namespace Talvane::Localization
