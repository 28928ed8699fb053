/*
 * Keeps the active language of the configuration, answers text look-ups from its translation
 * tables and decides whether a font can draw a language. OnInitialize has to run first: it loads
 * the controller, which owns the language objects, and picks the start language. Switches by name
 * or platform code end in the pointer overload of SetActiveLanguage, which stores the language and
 * then tells the observers and the LanguageChanged event. Look-ups meet in TryGetStringImpl, which
 * hands back the key when there is no translation. Font checks scan a language's strings once per
 * font name and remember the answer until the next start.
 */
#include "framework/localization/LocalizationService.h"

#include <algorithm>

#include "engine/ui/Font.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/LocalizationFonts.h"
#include "framework/localization/PlatformLanguage.h"
#include "framework/localization/TextFormat.h"
#include "framework/core/TextUtility.h"
#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {
namespace {

constexpr const char* kNullLanguageToSet =
    "Language to set is null, or the used language identifier is incorrect and the language "
    "is not defined in Config";

// A function-local static is built on first use, so a call made while other static objects are
// still being initialised finds a ready mutex.
std::mutex& InstalledLock() {
  static std::mutex lock;
  return lock;
}
std::shared_ptr<ILocalizationService>& Installed() {
  static std::shared_ptr<ILocalizationService> service;
  return service;
}

}  // namespace

// An installed service wins over the one Core holds.
std::shared_ptr<ILocalizationService> CurrentLocalizationService() {
  {
    // The lock covers just the installed pointer and is released before Core is asked, so a Core
    // look-up that came back here would not deadlock on it.
    std::lock_guard lock(InstalledLock());
    if (Installed()) return Installed();
  }
  return Core::Localization<ILocalizationService>();
}

// Installing null removes the override, and CurrentLocalizationService goes back to asking Core.
void InstallLocalizationService(std::shared_ptr<ILocalizationService> service) {
  std::lock_guard lock(InstalledLock());
  Installed() = std::move(service);
}

LocalizationService::~LocalizationService() = default;

// True the first time a message is seen. The whole text is the key, so the same missing key is
// reported once for each language name in the message.
bool LocalizationService::FirstReport(const std::string& message) const {
  std::lock_guard lock(reportedLock_);
  return reported_.insert(message).second;
}

// ---- start and stop -----------------------------------------------------------------

void LocalizationService::OnInitialize(InitializeCallback callback) {
  // The bidirectional tables are compiled into the bidi package; nothing to load.
  std::shared_ptr<Config> config = config_ ? config_ : Core::Config();
  // Without a configuration passed in or held by Core, one is loaded here. A failed load goes on
  // with an empty Config, so the start still completes and reaches its callback.
  if (!config) {
    try {
      config = ConfigTools::LoadConfig();
    } catch (const std::exception& failure) {
      Log::ErrorFormat("Localization could not load the configuration: {0}", failure.what());
      config = std::make_shared<Config>();
    }
  }
  // A second start reads the languages anew: the old objects go, so nothing may point
  // at them.
  activeLanguage_ = nullptr;
  // The remembered font answers were worked out from the old tables, so they are dropped along
  // with the old languages.
  fontSupport_.clear();
  controller_.Load(*config);
  const LocalizationConfigNode& node = *controller_.configNode;

  if (!node.languages.empty()) {
    // forceDefaultLanguage makes the configured default win over the detected language. Either way
    // this is just a candidate name, checked below before it is used.
    const std::string initial =
        node.forceDefaultLanguage ? node.defaultLanguage : SystemLanguage::Current();
    Log::InfoFormat("Resolved initial language identifier: '{0}'.", initial);
    // No data service in this product: the property is not bound to a stored value
    // (the game keeps the player's choice itself and restores it at boot).
    activeLanguageProperty_.Update(initial);
    Log::InfoFormat("Language identifier after save: '{0}'.", activeLanguageProperty_.Value());

    // The candidate may be missing or unsupported. The order is then the configured default, the
    // first supported language with "english" in its name, the first supported language. With
    // default "Polish" not listed and the supported languages "German" and "British English", the
    // result is "British English"; with "German" alone it is "German".
    if (!GetLanguage(activeLanguageProperty_.Value())) {
      std::string fallback;
      if (GetLanguage(node.defaultLanguage)) {
        fallback = node.defaultLanguage;
      } else {
        for (const Language* language : controller_.languagesCache) {
          if (AsciiLower(language->name).find("english") != std::string::npos) {
            fallback = language->name;
            break;
          }
        }
        if (fallback.empty() && !controller_.languagesCache.empty()) {
          fallback = controller_.languagesCache.front()->name;
        }
      }
      activeLanguageProperty_.Update(fallback);
      Log::InfoFormat("Language identifier after fallback: '{0}'.", fallback);
    }
    const std::string identifier = activeLanguageProperty_.Value();
    Log::InfoFormat("Starting localization with language identifier '{0}'.", identifier);
    // The identifier is empty when no supported language exists. That leaves activeLanguage_ null,
    // and look-ups in the active language then return their keys.
    if (const ILanguage* language = identifier.empty() ? nullptr : GetLanguage(identifier)) {
      // activeLanguage_ was cleared above, so the same-language test cannot skip this call, and
      // observers registered before a restart are told about the new object.
      SetActiveLanguage(language);
    } else {
      Log::Error(kNullLanguageToSet);
    }
  }
  // The callback gets true even when no language could be set; a caller that needs one must check
  // for it.
  if (callback) callback(true);
}

void LocalizationService::OnDeinitialize(DeinitializeCallback callback) {
  std::vector<ILanguageChangeObserver*> observers;
  {
    std::lock_guard lock(observersLock_);
    observers = languageChangeObservers_;
  }
  // Works on a copy because unregistering takes the same lock and erases from the list. An
  // observer that an earlier callback has already removed is no longer found and gets no second
  // call.
  for (ILanguageChangeObserver* observer : observers) UnregisterILanguageChangeObserver(*observer);
  if (callback) callback();
}

// ---- languages ------------------------------------------------------------------------

const ILanguage* LocalizationService::GetLanguage(std::string_view name) const {
  const Language* language = controller_.configNode ? controller_.FindByName(name) : nullptr;
  // Null means either unknown or unsupported, and the log tells the two apart: a warning for a
  // language switched off in the configuration, an error for a name that is not there.
  if (language && language->isSupported) return language;
  if (language) {
    const std::string message =
        "Language `" + language->name + "` is in config, but is unsupported.";
    if (FirstReport(message)) Log::Warning(message);
    return nullptr;
  }
  const std::string message = "There's no language with identifier: '" + std::string(name) +
                              "' in the Localization Config Node.";
  if (FirstReport(message)) Log::Error(message);
  return nullptr;
}

// Holds the supported languages only. The pointers belong to the controller and must not be kept
// past another OnInitialize.
std::vector<const ILanguage*> LocalizationService::GetAllLanguages() const {
  return {controller_.languagesCache.begin(), controller_.languagesCache.end()};
}

std::vector<std::string> LocalizationService::GetAllLanguageNames() const {
  std::vector<std::string> names;
  for (const Language* language : controller_.languagesCache) names.push_back(language->name);
  return names;
}

void LocalizationService::SetActiveLanguage(const ILanguage* language) {
  if (!language) {
    Exceptions::Throw(
        ArgumentException(std::string(kNullLanguageToSet) + " Parameter name: language"));
    // Stops here even if Exceptions::Throw returns, so a null never becomes the active language.
    return;
  }
  // Choosing the language that is already active notifies nobody.
  if (language == activeLanguage_) return;
  const auto& cache = controller_.languagesCache;
  // Compares addresses, not names, so a copy of a configured Language is refused. activeLanguage_
  // is a bare pointer and has to point at an object the controller keeps alive.
  const bool cached = std::find(cache.begin(), cache.end(), language) != cache.end();
  if (!cached || !controller_.FindByName(language->Name())) {
    Log::ErrorFormat("Attempting to set language '{0}' but it is not defined in Config",
                     language->Name());
    return;
  }
  // Both are updated before anyone is told, so an observer that looks up a string in its callback
  // already gets the new language.
  activeLanguage_ = language;
  activeLanguageProperty_.Update(language->Name());

  // Observers are called outside the lock, from a copy, so one may register or
  // unregister (itself or another) while being told; one that was unregistered in the
  // meantime is skipped, one registered in the meantime learnt the language on
  // registration.
  std::vector<ILanguageChangeObserver*> observers;
  {
    std::lock_guard lock(observersLock_);
    observers = languageChangeObservers_;
  }
  const ILanguage& active = *activeLanguage_;
  for (ILanguageChangeObserver* observer : observers) {
    // If an observer switches from A to B during the round for A, the nested call has already told
    // the observers about B. Going on here would hand the later ones A after B.
    if (activeLanguage_ != &active) break;  // an observer changed the language again
    // The test compares addresses without touching the object, so an observer that unregistered
    // and was destroyed during this round is not called.
    if (ObserverRegistered(observer)) observer->OnLanguageChanged(active);
  }
  if (!LanguageChanged.Empty() && activeLanguage_ == &active) {
    // Skipped when an observer has changed the language, since the nested call raises the event
    // for its own choice. Handlers receive the object found by name.
    if (const ILanguage* named = GetLanguage(active.Name())) LanguageChanged(*named);
  }
}

void LocalizationService::SetActiveLanguage(std::string_view languageName) {
  // Tested here so that an unknown name ends in a log line and does not reach the null check of
  // the pointer overload.
  if (const ILanguage* language = GetLanguage(languageName)) {
    SetActiveLanguage(language);
    return;
  }
  // An unknown name (a stale stored choice, say) keeps the language chosen at start.
  const std::string message =
      std::string(kNullLanguageToSet) + " ('" + std::string(languageName) + "')";
  if (FirstReport(message)) Log::Error(message);
}

void LocalizationService::SetActiveLanguage(int platformLanguageCode) {
  SetActiveLanguage(std::string_view(PlatformLanguageName(platformLanguageCode)));
}

// ---- observers ------------------------------------------------------------------------

bool LocalizationService::ObserverRegistered(ILanguageChangeObserver* observer) const {
  // Must not be called with observersLock_ held: std::mutex is not recursive.
  std::lock_guard lock(observersLock_);
  return std::find(languageChangeObservers_.begin(), languageChangeObservers_.end(), observer) !=
         languageChangeObservers_.end();
}

// The list keeps the bare address, so an observer has to unregister before it is destroyed.
void LocalizationService::RegisterILanguageChangeObserver(ILanguageChangeObserver& observer) {
  {
    std::lock_guard lock(observersLock_);
    auto& set = languageChangeObservers_;
    // The set holds an observer once; a second registration is still told it is registered.
    if (std::find(set.begin(), set.end(), &observer) == set.end()) set.push_back(&observer);
  }
  // Called after the lock is released, so the observer may register, unregister or switch the
  // language from inside it.
  observer.OnRegisteredToLanguageChanges();
}

void LocalizationService::UnregisterILanguageChangeObserver(ILanguageChangeObserver& observer) {
  {
    std::lock_guard lock(observersLock_);
    auto& set = languageChangeObservers_;
    auto it = std::find(set.begin(), set.end(), &observer);
    // An observer that is not in the list gets no callback, which makes a repeated call harmless.
    if (it == set.end()) return;
    set.erase(it);
  }
  observer.OnUnregisteredFromLanguageChanges();
}

size_t LocalizationService::ObserverCount() const {
  std::lock_guard lock(observersLock_);
  return languageChangeObservers_.size();
}

// ---- look-ups ---------------------------------------------------------------------------

bool LocalizationService::TryGetStringImpl(std::string_view key, const ILanguage* language,
                                           std::string& value, const char* caller) const {
  // `value` is set on every path. For a missing key "menu/play" in "German" it becomes
  // "menu/play", or "key not found in lang German / menu/play" with debug info on; the result is
  // false in both cases.
  const bool debug =
      controller_.configNode && controller_.configNode->returnDebugInfoInLocalizedStrings;
  if (key.empty()) {
    value = debug ? "key is empty" : "";
    return false;
  }
  if (!language) {
    const std::string message = std::string("Language passed to '") + caller + "' is null.";
    if (FirstReport(message)) Log::Warning(message);
    value = debug ? "language is null / " + std::string(key) : std::string(key);
    return false;
  }
  if (const PropertyTree* table = controller_.TableOf(*language)) {
    // A translation key is one member name, "/" and all, never a path.
    std::shared_ptr<PropertyTree::StringProperty> found = table->GetMemberProperty(key);
    if (found) {
      // An empty translation counts as found: the result is true and the text is empty.
      value = found->Value();
      return true;
    }
  }
  const std::string message = "Key '" + std::string(key) +
                              "' not found in localization data for '" + language->Name() + "'";
  if (FirstReport(message)) Log::Warning(message);
  value = debug ? "key not found in lang " + language->Name() + " / " + std::string(key)
                : std::string(key);
  return false;
}

bool LocalizationService::TryGetString(std::string_view key, const ILanguage* language,
                                       std::string& value) const {
  return TryGetStringImpl(key, language, value, "TryGetString");
}

bool LocalizationService::TryGetString(std::string_view key, std::string& value) const {
  // Before a language is active this passes null, which gives the key back and a warning.
  return TryGetString(key, activeLanguage_, value);
}

bool LocalizationService::TryGetString(std::string_view key, std::string_view languageName,
                                       std::string& value) const {
  return TryGetString(key, GetLanguage(languageName), value);
}

std::string LocalizationService::GetString(std::string_view key) const {
  std::string value;
  // The result is dropped on purpose: on failure `value` already holds the text to show, normally
  // the key.
  TryGetString(key, value);
  return value;
}

std::string LocalizationService::GetString(std::string_view key,
                                           std::string_view languageName) const {
  std::string value;
  TryGetString(key, languageName, value);
  return value;
}

std::string LocalizationService::GetString(std::string_view key, const ILanguage* language) const {
  std::string value;
  TryGetString(key, language, value);
  return value;
}

bool LocalizationService::TryGetStringFormat(std::string_view key, std::string& value,
                                             const std::vector<std::string>& values) const {
  std::string text;
  // Calls the shared look-up directly so that a warning about a null language names this method.
  if (!TryGetStringImpl(key, activeLanguage_, text, "TryGetStringFormat")) {
    value = std::move(text);
    return false;
  }
  std::string error;
  if (auto formatted = TextFormat::Format(text, values, &error)) {
    value = std::move(*formatted);
    return true;
  }
  Log::ErrorFormat("Incorrect parameters count ({0}) for localized string key \"{1}\": {2}",
                   values.size(), key, error);
  // When formatting fails the caller gets the raw translation, so "{0} of {1}" shows with its
  // braces. Unlike a missing key, this is logged on every call.
  value = std::move(text);
  return false;
}

std::string LocalizationService::GetStringFormat(std::string_view key,
                                                 const std::vector<std::string>& values) const {
  std::string value;
  TryGetStringFormat(key, value, values);
  return value;
}

std::vector<std::string> LocalizationService::GetAllStrings() const {
  return GetAllStrings(activeLanguage_);
}

std::vector<std::string> LocalizationService::GetAllStrings(const ILanguage* language) const {
  std::vector<std::string> out;
  if (!language) return out;
  if (const PropertyTree* table = controller_.TableOf(*language)) {
    out.reserve(table->Count());
    // Keys holding "/" were stored as nested levels; they are read in place.
    auto collect = [&out](const PropertyTree& tree, auto& self) -> void {
      for (const auto& entry : tree.Entries()) {
        if (entry.property) out.push_back(entry.property->Value());
        if (entry.tree) self(*entry.tree, self);
      }
    };
    collect(*table, collect);
  }
  return out;
}

std::string LocalizationService::ApplyBiDi(std::string_view text) const {
  return BiDi::ApplyBiDi(text);
}

// ---- fonts ------------------------------------------------------------------------------

bool LocalizationService::FontSupportsLanguage(const rampline::engine::ui::Font* font,
                                               const ILanguage* language) {
  if (!language) {
    Exceptions::Throw(ArgumentException("Language cannot be null Parameter name: language"));
    return false;
  }
  if (!font) {
    Exceptions::Throw(ArgumentException("Font to validate cannot be null Parameter name: font"));
    return false;
  }
  if (controller_.configNode) {
    // The configured exclusions come before the remembered answers and win over them: a listed
    // language is refused even if the font has every glyph.
    for (const FontConfiguration& config : controller_.configNode->fontsConfiguration) {
      if (!LocalizationFonts::NameMatches(*font, config.fontName)) continue;
      for (const std::string& name : config.unsupportedLanguages) {
        if (Talvane::Utility::TextUtility::EqualsIgnoreCaseAscii(name, language->Name())) return false;
      }
    }
  }
  // Remembered by font name, so two font objects of the same name share one answer.
  FontValidationData& data = fontSupport_[font->name()];
  auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (!has(data.checkedLanguages, language->Name())) {
    // Noted as checked before the scan. A language in checkedLanguages but not in
    // supportedLanguage is therefore a remembered refusal and is not scanned again.
    data.checkedLanguages.push_back(language->Name());
    // Stays true when the language has no strings, so an empty table counts as drawable.
    bool supported = true;
    for (const std::string& phrase : GetAllStrings(language)) {
      const std::u32string text = DecodeUtf8(phrase);
      bool inPlaceholder = false;
      // Only characters that will be shown are tested. In "Hi {name}, {{x}}" the scan tests "Hi ",
      // skips "{name}", then tests ", ", one "{", "x" and one "}".
      for (size_t i = 0; i < text.size() && supported; ++i) {
        const char32_t c = text[i];
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if (c == U'{') {
          if (doubled) {
            ++i;  // a literal brace
          } else {
            if (inPlaceholder) {
              Log::WarningFormat("Incorrect curly brackets sequence in phrase '{0}'", phrase);
            }
            inPlaceholder = true;
            continue;
          }
        } else if (c == U'}') {
          if (inPlaceholder) {
            if (doubled) {
              Log::WarningFormat("Incorrect curly brackets sequence in phrase '{0}'", phrase);
              ++i;
            }
            inPlaceholder = false;
            continue;
          }
          if (doubled) {
            ++i;  // a literal brace, tested below
          } else {
            Log::WarningFormat("Incorrect curly brackets sequence in phrase '{0}'", phrase);
            continue;
          }
        } else if (inPlaceholder) {
          continue;
        }
        if (!LocalizationFonts::FontHasCharacter(font, c)) {
          std::string character;
          AppendUtf8(character, c);
          Log::WarningFormat("Unsupported character '{0}' ({1}) in text \"{2}\"", character,
                             static_cast<std::uint32_t>(c), phrase);
          // One missing glyph settles it: the loop condition ends this phrase and the break below
          // ends the rest, so a scan logs at most one unsupported character.
          supported = false;
        }
      }
      if (!supported) break;
    }
    if (supported) data.supportedLanguage.push_back(language->Name());
  }
  return has(data.supportedLanguage, language->Name());
}

std::shared_ptr<rampline::engine::ui::Font> LocalizationService::ValidateFont(
    const std::shared_ptr<rampline::engine::ui::Font>& font, std::string_view languageName) {
  const ILanguage* language = GetLanguage(languageName);
  // Font and language are tested first because FontSupportsLanguage treats null as an error. Here
  // a null font or an unknown language just leads to the default font, which is returned without
  // being checked itself.
  if (font && language && FontSupportsLanguage(font.get(), language)) return font;
  return LocalizationFonts::DefaultFont();
}

std::shared_ptr<rampline::engine::ui::Font> LocalizationService::ValidateFontForCurrentLanguage(
    const std::shared_ptr<rampline::engine::ui::Font>& font) {
  // Also gives the default font while no language is active.
  if (font && activeLanguage_ && FontSupportsLanguage(font.get(), activeLanguage_)) return font;
  return LocalizationFonts::DefaultFont();
}

}  // namespace Talvane::Localization
