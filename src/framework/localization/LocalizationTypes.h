#pragma once
// Registers the localization types: the service with the framework facade (under its
// current and former names) and the components content files use (Label,
// LocalizedTextSetter, LocalizedTextMeshProUgui, LocalizedTextMeshPro,
// LocalizationCommands and their former names). Safe to call more than once.
namespace Talvane::Localization {

void RegisterLocalizationTypes();

}  // namespace Talvane::Localization
