// The localization service: the start-up language and its fallbacks, switching
// languages, look-ups with their fallback texts, observers, and fonts per language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/TextUtility.h"
#include "localization_test_support.h"

namespace Talvane::Localization {
namespace {

using testing::ContentFont;
using testing::LogCapture;
using testing::StartService;

// Builds the JSON array for "languages". A leading '!' marks a language as unsupported and is cut
// from its name: {"English", "!German"} gives two entries named English and German, the second
// with "isSupported": false. Names must not be empty, because front() is read unchecked, and they
// go in unescaped, so a quote or backslash would break the JSON.
std::string LanguageList(const std::vector<std::string>& names) {
  std::string json = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) json += ",";
    const bool unsupported = names[i].front() == '!';
    const std::string name = unsupported ? names[i].substr(1) : names[i];
    json += "{\"name\": \"" + name + "\", \"translatedName\": \"" + name + "\"" +
            (unsupported ? ", \"isSupported\": false" : "") + "}";
  }
  return json + "]";
}

// Here `extra` is raw JSON members without outer braces or a leading comma, such as
// "\"forceRuntimeLanguage\": true". The comma is added only when there is something to follow it,
// since a trailing one would be invalid JSON.
std::string Node(const std::vector<std::string>& languages, const std::string& extra = "") {
  return "{\"languages\": " + LanguageList(languages) + (extra.empty() ? "" : ", " + extra) + "}";
}

// No active language reads as "", so the tests can compare with EXPECT_STREQ without dereferencing
// null.
const char* ActiveName(const LocalizationService& service) {
  return service.ActiveLanguage() ? service.ActiveLanguage()->Name().c_str() : "";
}

// Start-up: the device language when listed and supported, else the default language,
// else the first name containing "english", else the first supported language.
TEST(LocalizationStart, FallbackChain) {
  // Besides the language chosen, each case fixes how many identifiers were looked for in vain on
  // the way, which shows how far down the chain the start went.
  struct Case {
    std::vector<std::string> languages;
    std::string extra;
    std::string device;
    std::string expected;
    int noLanguageErrors;
  };
  // The counts follow the chain. With French, British English and German on an "Unknown" device,
  // neither the device nor the default language is found (2 errors), and the name containing
  // "english" wins. An unsupported German is still found, so it adds no error, yet it is passed
  // over for English. A forced language skips the device language, and "german" finds German
  // because names compare without case.
  const Case cases[] = {
      {{"English", "German"}, "", "German", "German", 0},
      {{"English", "French"}, "", "German", "English", 1},
      {{"English", "!German"}, "", "German", "English", 0},
      {{"French", "British English", "German"}, "", "Unknown", "British English", 2},
      {{"French", "German"}, "", "Japanese", "French", 2},
      {{"!French", "German"}, "\"defaultLanguage\": \"Spanish\"", "Japanese", "German", 2},
      {{"English", "German"},
       "\"forceDefaultLanguage\": true, \"defaultLanguage\": \"German\"",
       "English",
       "German",
       0},
      {{"english", "German"}, "\"forceRuntimeLanguage\": true", "German", "english", 0},
      {{"French", "German"}, "\"defaultRuntimeLanguage\": \"german\"", "Thai", "German", 1},
  };
  for (const Case& c : cases) {
    // The capture has to be open before the service starts, because the counted messages are
    // written during start-up. A new one for each case keeps the counts apart.
    LogCapture log;
    auto service = StartService(Node(c.languages, c.extra), c.device);
    EXPECT_STREQ(ActiveName(*service), c.expected.c_str()) << c.device << " " << c.extra;
    EXPECT_EQ(log.Count("There's no language with identifier"), c.noLanguageErrors) << c.device;
    // Whatever the number of failed identifiers, the start itself is announced once.
    EXPECT_EQ(log.Count("Starting localization with language identifier"), 1);
  }
}

// An empty list and a list holding only unsupported languages must end alike: initialized, with a
// null active language, and with look-ups that hand back the key instead of failing.
TEST(LocalizationStart, NoLanguagesLeavesNoActiveLanguageAndStillSucceeds) {
  for (const char* node :
       {"{\"languages\": []}", "{\"languages\": [{\"name\": \"X\", \"isSupported\": false}]}"}) {
    LogCapture log;
    auto service = StartService(node, "German");
    EXPECT_EQ(service->ActiveLanguage(), nullptr) << node;
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_EQ(service->GetString("menu.play"), "menu.play");
  }
  // A document without a localization node differs from a node with an empty list: the first gets
  // the default languages and starts in English, the second gets no language. The config is handed
  // over before Initialize, which reads it.
  auto missingNode = std::make_shared<LocalizationService>();
  missingNode->UseConfig(testing::ConfigFromJson("{}"));
  missingNode->Initialize();
  EXPECT_STREQ(ActiveName(*missingNode), "English");  // the node's default list
}

// The boot restores the stored choice by name; the name compares without case, and a
// stale name keeps the start language and is reported once however often it is asked.
TEST(LocalizationSwitch, ByNameCodeAndStaleStoredName) {
  auto service = StartService(Node({"English", "German", "Arabic"}), "English");
  service->SetActiveLanguage(std::string_view("german"));
  EXPECT_STREQ(ActiveName(*service), "German");
  // The number is a platform code, not a position in the list: position 1 here is German, yet the
  // result is Arabic.
  service->SetActiveLanguage(1);  // platform code of Arabic
  EXPECT_STREQ(ActiveName(*service), "Arabic");

  LogCapture log;
  // Thirty calls stand for a caller that asks again on every frame. Both messages, the unknown
  // name and the null language that results from it, must appear once in total, and Arabic stays
  // active.
  for (int frame = 0; frame < 30; ++frame) service->SetActiveLanguage(std::string_view("Klingon"));
  EXPECT_STREQ(ActiveName(*service), "Arabic");
  EXPECT_EQ(log.Count("There's no language with identifier: 'Klingon'"), 1);
  EXPECT_EQ(log.Count("Language to set is null"), 1);
}

// Covers both settings of the exception policy for a null language: thrown as ArgumentException
// when throwing is on, otherwise logged with the active language left as it was. The casts pick
// the pointer overload over those taking a name or a platform code.
TEST(LocalizationSwitch, NullLanguageGoesThroughTheExceptionPolicy) {
  auto service = StartService(Node({"English"}));
  Exceptions::SetThrowExceptions(true);
  EXPECT_THROW(service->SetActiveLanguage(static_cast<const ILanguage*>(nullptr)),
               ArgumentException);
  Exceptions::SetThrowExceptions(false);
  LogCapture log;
  service->SetActiveLanguage(static_cast<const ILanguage*>(nullptr));
  EXPECT_EQ(log.Count("Exception has not been thrown! Language to set is null"), 1);
  EXPECT_STREQ(ActiveName(*service), "English");
  // The policy is set through a static call and outlives this service, so throwing is switched
  // back on before the test goes on.
  Exceptions::SetThrowExceptions(true);

  // A language object the service does not own is refused with an error.
  Language stranger("German", "Deutsch", false, "de-DE");
  // The stranger is called German while the service lists only English. The error names the
  // language, and a second capture counts it apart from the messages above.
  LogCapture log2;
  service->SetActiveLanguage(&stranger);
  EXPECT_EQ(log2.Count("Attempting to set language 'German' but it is not defined in Config"), 1);
}

// The tables are uneven on purpose of the cases below: French is listed without a table, German
// lacks most of the English keys, and "menu.play" and "Menu.Play" differ only in case. Tables are
// keyed by the lower-case language name.
constexpr const char* kTables = R"({
  "defaultLanguage": "English",
  "languages": [{"name": "English"}, {"name": "German"}, {"name": "French"}],
  "languageTranslationsCollection": {
    "english": {"menu.play": "TAP TO START", "level": "LEVEL {0}", "Menu.Play": "upper",
                "pair": "{0} of {1}", "a/b": "slash"},
    "german": {"menu.play": "TIPPEN ZUM STARTEN", "level": "LEVEL {0}"}
  }
})";

// Look-ups: the translation; otherwise the key (or diagnostics) with a warning once.
TEST(LocalizationLookup, TranslationsAndFallbackTexts) {
  // The value is checked even when nothing is found, because a failed look-up returns false and
  // still fills the output with a fallback text.
  struct Case {
    const char* key;
    const char* language;  // "" for the active language (English)
    bool debug;
    const char* expected;
    bool found;
  };
  // Without debug a miss yields the key itself, so an empty key yields an empty text. With debug
  // it yields the reason, followed by the key if there is one: an unknown language gives "language
  // is null / menu.play". A miss in French does not fall back to the English table.
  const Case cases[] = {
      {"menu.play", "", false, "TAP TO START", true},
      {"menu.play", "German", false, "TIPPEN ZUM STARTEN", true},
      {"Menu.Play", "", false, "upper", true},  // keys are case-sensitive
      {"MENU.PLAY", "", false, "MENU.PLAY", false},
      {"a/b", "", false, "slash", true},
      {"missing", "", false, "missing", false},
      {"missing", "", true, "key not found in lang English / missing", false},
      {"menu.play", "French", false, "menu.play", false},  // French has no table
      {"", "", false, "", false},
      {"", "", true, "key is empty", false},
      {"menu.play", "Klingon", false, "menu.play", false},
      {"menu.play", "Klingon", true, "language is null / menu.play", false},
  };
  for (const Case& c : cases) {
    std::string node = kTables;
    // Position 1 is just behind the opening brace, so the setting becomes the first member; its
    // trailing comma is needed because the other members follow.
    if (c.debug) node.insert(1, "\"returnDebugInfoInLocalizedStrings\": true,");
    auto service = StartService(node);
    std::string value;
    // An empty language selects the overload that uses the active language, which is a different
    // path from passing an empty name.
    const bool found = *c.language
                           ? service->TryGetString(c.key, std::string_view(c.language), value)
                           : service->TryGetString(c.key, value);
    EXPECT_EQ(value, c.expected) << c.key << " " << c.language;
    EXPECT_EQ(found, c.found) << c.key << " " << c.language;
  }
}

// Once per key and language, not per look-up, on purpose: labels look their keys up at every
// rebuild, and a missing key would otherwise fill the log (the README's log section says so).
TEST(LocalizationLookup, MissingKeyWarnsOncePerKeyAndLanguage) {
  auto service = StartService(kTables);
  LogCapture log;
  // Five look-ups in the active language give one warning. The same key asked for in German gives
  // its own, so the language is part of what is remembered.
  for (int i = 0; i < 5; ++i) service->GetString("nope");
  service->GetString("nope", std::string_view("German"));
  EXPECT_EQ(log.Count("Key 'nope' not found in localization data for 'English'"), 1);
  EXPECT_EQ(log.Count("Key 'nope' not found in localization data for 'German'"), 1);
}

TEST(LocalizationLookup, FormatsParametersAndKeepsTheTextOnAMismatch) {
  auto service = StartService(kTables);
  EXPECT_EQ(service->GetStringFormat("level", {"7"}), "LEVEL 7");
  EXPECT_EQ(service->GetStringFormat("pair", {"3", "5"}), "3 of 5");
  LogCapture log;
  std::string value;
  // "{0} of {1}" needs two parameters and gets one. The call returns false and leaves the
  // unformatted text in the value, so a label would show the placeholders rather than nothing.
  EXPECT_FALSE(service->TryGetStringFormat("pair", value, {"3"}));
  EXPECT_EQ(value, "{0} of {1}");
  EXPECT_EQ(log.Count("Incorrect parameters count (1)"), 1);
  // A missing key comes back as itself even when parameters are passed along.
  EXPECT_EQ(service->GetStringFormat("missing", {"1"}), "missing");
}

TEST(LocalizationLookup, AllStringsInStoredOrder) {
  auto service = StartService(kTables);
  // The order is that of the document, not alphabetical: sorting would put "slash", whose key is
  // "a/b", first. Callers may pass a null language here and get an empty list, unlike
  // SetActiveLanguage, which treats null as an error.
  EXPECT_EQ(service->GetAllStrings(), (std::vector<std::string>{"TAP TO START", "LEVEL {0}",
                                                                "upper", "{0} of {1}", "slash"}));
  EXPECT_EQ(service->GetAllLocales("German").size(), 2u);
  EXPECT_TRUE(service->GetAllLocales("French").empty());
  EXPECT_TRUE(service->GetAllStrings(nullptr).empty());
  // Language names come from the language list, so French appears although it has no translations.
  EXPECT_EQ(service->GetAllLanguageNames(),
            (std::vector<std::string>{"English", "German", "French"}));
}

// ---- observers ----------------------------------------------------------------------

struct Recorder : ILanguageChangeObserver {
  // Names are copied in the order they arrive, so the list shows both which changes were told and
  // how often.
  std::vector<std::string> seen;
  int registered = 0, unregistered = 0;
  std::function<void()> onChange;
  void OnRegisteredToLanguageChanges() override { ++registered; }
  void OnUnregisteredFromLanguageChanges() override { ++unregistered; }
  void OnLanguageChanged(const ILanguage& language) override {
    seen.push_back(language.Name());
    // The hook runs after the name is recorded, so an observer that unregisters itself inside it
    // still shows the change that triggered it.
    if (onChange) onChange();
  }
};

// Follows two observers and one event subscriber through repeated registration, a switch to the
// language already active, and repeated removal. Registering twice calls the registration hook
// twice but stores one entry, so each change still reaches `a` once; removing twice calls the
// removal hook once.
TEST(LocalizationObservers, NotifiedOncePerChangeAndNotForTheSameLanguage) {
  auto service = StartService(Node({"English", "German", "French"}));
  Recorder a, b;
  int events = 0;
  // The event is a second channel beside the observers and must fire equally often: twice for
  // three calls, as "GERMAN" names the active language.
  service->LanguageChanged.Subscribe([&events](const ILanguage&) { ++events; });
  service->RegisterILanguageChangeObserver(a);
  service->RegisterILanguageChangeObserver(a);  // held once, but told each time
  service->RegisterILanguageChangeObserver(b);
  EXPECT_EQ(a.registered, 2);
  EXPECT_EQ(service->ObserverCount(), 2u);
  service->SetActiveLanguage(std::string_view("German"));
  service->SetActiveLanguage(std::string_view("GERMAN"));  // already active
  service->SetActiveLanguage(std::string_view("French"));
  EXPECT_EQ(a.seen, (std::vector<std::string>{"German", "French"}));
  EXPECT_EQ(b.seen, a.seen);
  EXPECT_EQ(events, 2);
  service->UnregisterILanguageChangeObserver(b);
  service->UnregisterILanguageChangeObserver(b);
  EXPECT_EQ(b.unregistered, 1);
  service->SetActiveLanguage(std::string_view("English"));
  EXPECT_EQ(b.seen.size(), 2u);
  EXPECT_EQ(a.seen.size(), 3u);
}

// An observer that changes the set while being told: it may drop itself and add
// another, and it may drop one not yet told, which is then not told.
TEST(LocalizationObservers, ChangingTheSetDuringANotification) {
  auto service = StartService(Node({"English", "German"}));
  Recorder first, dropped, added;
  // This runs in the middle of the service's notification, so the set of observers changes while
  // it is being walked. The walk must survive the removals and must not visit the newcomer for the
  // same change.
  first.onChange = [&] {
    service->UnregisterILanguageChangeObserver(first);
    service->UnregisterILanguageChangeObserver(dropped);
    service->RegisterILanguageChangeObserver(added);
  };
  // The order matters: `first` has to be told before `dropped`, or it could not remove it ahead of
  // its turn.
  service->RegisterILanguageChangeObserver(first);
  service->RegisterILanguageChangeObserver(dropped);
  service->SetActiveLanguage(std::string_view("German"));
  EXPECT_EQ(first.seen, (std::vector<std::string>{"German"}));
  EXPECT_TRUE(dropped.seen.empty());
  EXPECT_EQ(dropped.unregistered, 1);
  EXPECT_EQ(added.registered, 1);  // told on registration; it reads the new language then
  EXPECT_TRUE(added.seen.empty());
  EXPECT_STREQ(ActiveName(*service), "German");
  EXPECT_EQ(service->ObserverCount(), 1u);
  // The next change reaches `added`, the one observer left of the three.
  service->SetActiveLanguage(std::string_view("English"));
  EXPECT_EQ(added.seen, (std::vector<std::string>{"English"}));
}

TEST(LocalizationObservers, DeinitializeUnregistersEveryObserver) {
  auto service = StartService(Node({"English", "German"}));
  Recorder a, b;
  service->RegisterILanguageChangeObserver(a);
  service->RegisterILanguageChangeObserver(b);
  bool done = false;
  // The flag is read right after the call with no frame or wait between, so the completion
  // callback must run before Deinitialize returns.
  service->Deinitialize([&done] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(a.unregistered + b.unregistered, 2);
  EXPECT_EQ(service->ObserverCount(), 0u);
  EXPECT_STREQ(ActiveName(*service), "English");  // tables and language stay
}

// ---- fonts --------------------------------------------------------------------------

TEST(LocalizationFonts, CoverageOfALanguagesTexts) {
  // The English table hides Japanese characters inside single braces, which DejaVu Sans cannot
  // draw; English must still count as supported. The Greek text is one the font could draw, so its
  // refusal comes from the unsupportedLanguages list alone.
  const char* node = R"({
    "languages": [{"name": "English"}, {"name": "Japanese"}, {"name": "Russian"}, {"name": "Greek"}],
    "fontsConfiguration": [{"fontName": "DejaVuSans", "unsupportedLanguages": ["Greek"]}],
    "languageTranslationsCollection": {
      "english": {"score": "Score {0}", "braces": "{{x}}", "hidden": "{日本}"},
      "japanese": {"play": "タップしてスタート"},
      "russian": {"play": "НАЖМИТЕ, ЧТОБЫ НАЧАТЬ"},
      "greek": {"play": "ΠΑΙΞΕ"}
    }
  })";
  auto service = StartService(node);
  auto sans = ContentFont("DejaVuSans.ttf");
  auto gothic = ContentFont("IPAGothic.ttf");
  struct Case {
    std::shared_ptr<rampline::engine::ui::Font> font;
    const char* language;
    bool supported;
  };
  // One capture spans all the cases, so the second question about Japanese would show up as a
  // second message if the texts were scanned again.
  LogCapture log;
  const Case cases[] = {
      {sans, "English", true},  // placeholder contents are not looked up
      {sans, "Russian", true},    {sans, "Japanese", false},
      {sans, "Greek", false},                                 // listed as unsupported for that font
      {gothic, "Japanese", true}, {sans, "Japanese", false},  // cached: not scanned again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(service->FontSupportsLanguage(c.font.get(), service->GetLanguage(c.language)),
              c.supported)
        << c.language << " in " << c.font->name();
  }
  EXPECT_EQ(log.Count("Unsupported character"), 1);
  // Of all the kana the font lacks, only the first is reported. It is the first character of the
  // text, U+30BF, which is 12479 in decimal and E3 82 BF in UTF-8.
  EXPECT_EQ(log.Count("Unsupported character '\xE3\x82\xBF' (12479)"), 1);

  // Throwing is switched on here so that a null font or a null language surfaces as an exception,
  // whatever an earlier test left set.
  Exceptions::SetThrowExceptions(true);
  EXPECT_THROW(service->FontSupportsLanguage(nullptr, service->GetLanguage("English")),
               ArgumentException);
  EXPECT_THROW(service->FontSupportsLanguage(sans.get(), nullptr), ArgumentException);
}

TEST(LocalizationFonts, BracesInsideAndOutsidePlaceholders) {
  const char* node = R"({
    "languages": [{"name": "English"}],
    "languageTranslationsCollection": {"english": {"a": "x}y", "b": "{0{1}}", "c": "{{ok}}"}}
  })";
  auto service = StartService(node);
  LogCapture log;
  // Badly nested braces are a fault of the phrase, not of the font, so the language still counts
  // as supported. A phrase can be reported more than once: "{0{1}}" gives two messages, while the
  // doubled braces of "{{ok}}" give none.
  EXPECT_TRUE(service->FontSupportsLanguage(ContentFont("DejaVuSans.ttf").get(),
                                            service->GetLanguage("English")));
  EXPECT_EQ(log.Count("Incorrect curly brackets sequence in phrase 'x}y'"), 1);
  EXPECT_EQ(log.Count("Incorrect curly brackets sequence in phrase '{0{1}}'"), 2);
  EXPECT_EQ(log.Count("Incorrect curly brackets sequence in phrase '{{ok}}'"), 0);
}

// Cultures come from the language, else from the fixed table, else from the device
// (its locale name in dashed form); junk gives the invariant.
TEST(LocalizationLanguages, Cultures) {
  struct Case {
    const char* name;
    const char* culture;
    const char* device;
    const char* expected;
  };
  // Portuguese on a pt_BR device becomes pt-PT because the fixed table comes before the device.
  // Klingon is not in the table, so the device decides, with its encoding and modifier cut off:
  // "fr_FR.UTF-8@euro" becomes "fr-FR". An explicit culture that cannot be read gives the
  // invariant, whose name is empty, and falls back neither to the table nor to the device.
  const Case cases[] = {
      {"German", "", "fr_FR.UTF-8", "de-DE"},
      {"Arabic", "", "en_US", "ar-SA"},
      {"English", "en-GB", "fr_FR", "en-GB"},
      {"Klingon", "", "fr_FR.UTF-8@euro", "fr-FR"},
      {"Klingon", "", "C", ""},
      {"Klingon", "", "", ""},
      {"Turkish", "not a culture", "tr_TR", ""},
      {"Portuguese", "", "pt_BR", "pt-PT"},
  };
  // The current culture is shared by the whole process, so it is saved here and put back after the
  // loop, or later tests would run under the last case's device.
  const std::string saved = Utility::TextUtility::CurrentCulture();
  for (const Case& c : cases) {
    Utility::TextUtility::SetCurrentCulture(c.device);
    Language language(c.name, c.name, false, c.culture);
    EXPECT_EQ(language.GetCultureInfo().Name(), c.expected) << c.name << " on " << c.device;
    // CultureInfoName and GetCultureInfo can disagree when no culture is given: the name follows
    // the device and ignores the fixed table, so German on a French device keeps the device's name
    // although its culture is de-DE.
    if (!*c.culture) {
      EXPECT_EQ(language.CultureInfoName(), DashedCultureName(c.device));
    }
  }
  Utility::TextUtility::SetCurrentCulture(saved);
  // Both separators are accepted. For Chinese the region decides between traditional and
  // simplified.
  EXPECT_EQ(PlatformLanguageFromLocale("de_DE.UTF-8"), "German");
  EXPECT_EQ(PlatformLanguageFromLocale("pt-BR"), "Portuguese");
  EXPECT_EQ(PlatformLanguageFromLocale("zh_TW"), "ChineseTraditional");
  EXPECT_EQ(PlatformLanguageFromLocale("zh_CN"), "ChineseSimplified");
  EXPECT_EQ(PlatformLanguageFromLocale("xx_YY"), "Unknown");
  EXPECT_EQ(PlatformLanguageName(15), "German");
  EXPECT_EQ(PlatformLanguageName(99), "Unknown");
}

}  // namespace
}  // namespace Talvane::Localization

namespace Talvane::Localization {
namespace {

// Documents written before the fields were renamed still read.
TEST(LocalizationNode, FormerKeyNames) {
  // Four former names are in use: forceDefaultRuntimeLanguage, defaultRuntimeLanguage,
  // fontMetadata and, for the translations, localization. The device is English, so German becomes
  // active only if the forcing and the default are both read.
  const char* node = R"({
    "languages": [{"name": "English"}, {"name": "German"}],
    "forceDefaultRuntimeLanguage": true, "defaultRuntimeLanguage": "German",
    "fontMetadata": [{"fontName": "DejaVuSans", "lineHeightOffset": 3, "unsupportedLanguages": ["German"]}],
    "localization": {"german": {"play": "SPIELEN"}}
  })";
  auto service = testing::StartService(node, "English");
  EXPECT_EQ(service->ActiveLanguage()->Name(), "German");
  EXPECT_EQ(service->GetString("play"), "SPIELEN");
  ASSERT_EQ(service->ConfigNode()->fontsConfiguration.size(), 1u);
  EXPECT_FLOAT_EQ(service->ConfigNode()->fontsConfiguration[0].lineHeightOffset, 3.f);
  // "SPIELEN" is plain Latin that the font can draw, so the refusal shows that the list under the
  // former key was read.
  EXPECT_FALSE(service->FontSupportsLanguage(testing::ContentFont("DejaVuSans.ttf").get(),
                                             service->ActiveLanguage()));
}

// Written, the translations are one object per lower-case language name; nameless
// languages and keyless entries are left out.
TEST(LocalizationNode, TranslationsAreWrittenByLanguageName) {
  // A language with an empty table is kept as {}, whereas one with an empty name is dropped
  // together with its entries. Languages and keys are written in the order they were stored.
  LanguageTranslationsCollection collection;
  collection.languageTranslations = {
      {"German", {{"play", "SPIELEN"}, {"", "lost"}, {"level", "LEVEL {0}"}}},
      {"", {{"x", "y"}}},
      {"Arabic", {}},
  };
  EXPECT_EQ(Serialization::Json::SerializeToString(collection),
            R"({"german":{"play":"SPIELEN","level":"LEVEL {0}"},"arabic":{}})");
}

}  // namespace
}  // namespace Talvane::Localization

namespace Talvane::Localization {
namespace {

// Runs one service through three starts. Deinitialize leaves the language and tables in place, so
// it is the next Initialize that must replace them, including the case where the new list is
// empty.
TEST(LocalizationStart, RestartReadsTheLanguagesAgain) {
  auto service = testing::StartService(
      R"({"languages": [{"name": "English"}, {"name": "German"}]})", "German");
  ASSERT_NE(service->ActiveLanguage(), nullptr);
  service->Deinitialize();
  // Started again on a document whose languages all went: nothing stays active.
  service->UseConfig(testing::ConfigFromJson(R"({"localization": {"languages": []}})"));
  service->Initialize();
  EXPECT_EQ(service->ActiveLanguage(), nullptr);
  EXPECT_EQ(service->GetString("play"), "play");
  service->Deinitialize();
  service->UseConfig(testing::ConfigFromJson(
      R"({"localization": {"languages": [{"name": "English"}, {"name": "German"}]}})"));
  service->Initialize();
  ASSERT_NE(service->ActiveLanguage(), nullptr);
  // The pointers are compared, so the active language must be the object the service holds now. It
  // is English although the first start chose German.
  EXPECT_EQ(service->ActiveLanguage(), service->GetLanguage("English"));
}

}  // namespace
}  // namespace Talvane::Localization
