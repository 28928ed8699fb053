/*
 * Passes a scene-given language name to the current localization service, falling back to the
 * component's `language` for an empty argument and logging a warning when no service exists.
 */
#include "framework/localization/LocalizationCommands.h"

#include "framework/core/Log.h"
#include "framework/localization/ILocalizationService.h"

namespace Talvane::Localization {

void LocalizationCommands::SetActiveLanguage(std::string languageName) {
  if (languageName.empty()) languageName = language;
  if (auto service = CurrentLocalizationService()) {
    service->SetActiveLanguage(std::string_view(languageName));
  } else {
    Log::WarningFormat("No localization service; language '{0}' not set", languageName);
  }
}

}  // namespace Talvane::Localization
