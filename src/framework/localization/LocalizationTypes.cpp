/*
 * Makes the localization service and its components known to the framework and the engine by name.
 * RegisterLocalizationTypes is the single entry point: it declares the service contract with its
 * start order, registers the implementation, then fills the engine's component registry. Several
 * types and fields are registered under two names that lead to the same C++ type or member, so
 * data using either name works.
 */
#include "framework/localization/LocalizationTypes.h"

#include <mutex>

#include "engine/ComponentRegistry.h"
#include "framework/core/Core.h"
#include "framework/core/LoggerConfiguratorService.h"
#include "framework/localization/Label.h"
#include "framework/localization/LocalizationCommands.h"
#include "framework/localization/LocalizationService.h"
#include "framework/localization/LocalizedTextComponent.h"

namespace rampline::engine {
// A specialization has to be declared ahead of any use that would instantiate the primary
// template, so keep both above the registration code. The array size is written by hand: one entry
// too many fails to compile, but one too few leaves a last entry with a null name.
template <>
struct EnumNames<Talvane::Localization::WrapMode> {
  static constexpr std::array<std::pair<const char*, Talvane::Localization::WrapMode>, 2> kNames{{
      {"NotAllowed", Talvane::Localization::WrapMode::NotAllowed},
      {"Allowed", Talvane::Localization::WrapMode::Allowed},
  }};
};
template <>
struct EnumNames<Talvane::Utility::TextCaseFormat> {
  static constexpr std::array<std::pair<const char*, Talvane::Utility::TextCaseFormat>, 5> kNames{{
      {"Raw", Talvane::Utility::TextCaseFormat::Raw},
      {"UpperCase", Talvane::Utility::TextCaseFormat::UpperCase},
      {"LowerCase", Talvane::Utility::TextCaseFormat::LowerCase},
      {"SentenceCase", Talvane::Utility::TextCaseFormat::SentenceCase},
      {"TitleCase", Talvane::Utility::TextCaseFormat::TitleCase},
  }};
};
}  // namespace rampline::engine

namespace Talvane::Localization {
namespace {

// For text components that expose a text but no key of their own; T must have localizedText and
// MarkDirty.
template <class T>
void RegisterTextComponent(const char* name) {
  rampline::engine::ComponentRegistry::Global()
      .Register<T>(name)
      .Field("localizedText", &T::localizedText)
      .Method("MarkDirty", &T::MarkDirty);
}

void RegisterComponents() {
  auto& registry = rampline::engine::ComponentRegistry::Global();
  for (const char* name : {"LocalizedTextSetter", "LocaleTextSetter"}) {
    // "localizedStringKey" and "localeKey" are bound to one member, so setting either name changes
    // the same key.
    registry.Register<LocalizedTextSetter>(name)
        .Field("localizedText", &LocalizedTextSetter::localizedText)
        .Field("localizedStringKey", &LocalizedTextSetter::localizedStringKey)
        .Field("localeKey", &LocalizedTextSetter::localizedStringKey)
        .Method("MarkDirty", &LocalizedTextSetter::MarkDirty);
  }
  RegisterTextComponent<LocalizedTextMeshProUgui>("LocalizedTextMeshProUgui");
  RegisterTextComponent<LocalizedTextMeshPro>("LocalizedTextMeshPro");
  for (const char* name : {"LocalizationCommands", "LocaleCommands"}) {
    registry.Register<LocalizationCommands>(name)
        .Field("language", &LocalizationCommands::language)
        .Method("SetActiveLanguage", &LocalizationCommands::SetActiveLanguage);
  }
  // Here too the "localeKey" names are second names for existing members. The casts on the methods
  // pin down the overload taking one string, since the address of an overloaded method is
  // ambiguous by itself.
  registry.Register<Label>("Label")
      .Field("localizedStringKey", &Label::localizedStringKey)
      .Field("localeKey", &Label::localizedStringKey)
      .Field("parameters", &Label::parameters)
      .Field("localeKeyParameters", &Label::parameters)
      .Field("useNonLocalizedTextInput", &Label::useNonLocalizedTextInput)
      .Field("nonLocalizedText", &Label::nonLocalizedText)
      .Field("useLanguageFontForNonLocalized", &Label::useLanguageFontForNonLocalized)
      .Field("wrapMode", &Label::wrapMode)
      .Field("maxWrapLines", &Label::maxWrapLines)
      .Field("caseFormat", &Label::caseFormat)
      .Field("alwaysApplyBiDi", &Label::alwaysApplyBiDi)
      .Field("resize", &Label::resize)
      .Method("SetText", static_cast<void (Label::*)(const std::string&)>(&Label::SetText))
      .Method("SetTextDirectly",
              static_cast<void (Label::*)(const std::string&)>(&Label::SetTextDirectly));
}

}  // namespace

void RegisterLocalizationTypes() {
  static std::once_flag once;
  // Repeated calls do nothing, and a concurrent one waits until the first has finished. If the
  // registration throws, the flag stays unset and the next call runs it from the beginning.
  std::call_once(once, [] {
    ServiceDeclarations declarations;
    // Starts after the logger configurator and the data service (this product has none).
    declarations.initializeAfterServices = {
        TypeName<LoggerConfigurator::ILoggerConfiguratorService>()};
    // The contract names its implementation by type name, so that name must belong to the class
    // registered just below.
    Core::RegisterServiceContract<ILocalizationService>(
        Core::kLocalizationKey, TypeName<LocalizationService>(), declarations);
    Core::RegisterService<LocalizationService, ILocalizationService>(
        {}, {"Talvane.Localization.Locale", "Talvane.Localization.LocaleService"});
    RegisterComponents();
  });
}

}  // namespace Talvane::Localization
