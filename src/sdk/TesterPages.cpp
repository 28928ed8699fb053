/*
 * Supplies the contents of the QA panel: a registry of sections, each with a page name, a function
 * giving its lines and a list of buttons, plus the SDK's own sections. The panel calls the line
 * functions again at each refresh, so they read live state and keep none of their own. What has to
 * last between presses, such as the selected key, the log filter and the last fetch outcome, sits
 * in function-local statics shared by the lines and the buttons. Buttons act on the SDK, the test
 * network or the overrides directly, and their effect shows at the next refresh.
 */
#include "sdk/TesterPages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "platform/AnalyticsStandin.h"
#include "platform/TestAdNetwork.h"
#include "privacy/IConsentService.h"
#include "privacy/IConsentStatusData.h"
#include "sdk/AnalyticsTypes.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/InterstitialMechanism.h"
#include "sdk/IronSourceProvider.h"
#include "sdk/ParameterOverrides.h"
#include "sdk/SdkStateDump.h"
#include "sdk/TesterLogRing.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {

// A vector keeps the sections in the order they were added, which is also their order on a page.
std::vector<std::pair<std::string, TesterSection>>& Sections() {
  static std::vector<std::pair<std::string, TesterSection>> sections;
  return sections;
}

engine::Engine* CurrentEngine() { return engine::Engine::Current(); }

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", s);
  return text;
}

std::string Compact(const nlohmann::json& value) {
  // Strings appear without quotes and everything else on one line. Invalid UTF-8 is replaced,
  // since the default handling in dump would throw on it.
  return value.is_string() ? value.get<std::string>()
                           : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// --- consent ---

std::vector<std::string> ConsentLines() {
  using namespace Talvane::Consent;
  std::vector<std::string> lines;
  auto consent = Tovik::consentService();
  lines.push_back(consent ? "Consent service running" : "No consent service");
  engine::Engine* e = CurrentEngine();
  for (ConsentType type : kConsentTypeValues) {
    const std::string name = ToString(type);
    const std::string status = consent ? ToString(consent->GetConsentStatus(type)) : "Unknown";
    std::string origin = "not answered";
    // This status does not come from an answer kept in the preferences, so no stored key is looked
    // up for it.
    if (type == ConsentType::AdvertisingIdentifier) {
      origin = "the platform's tracking flag";
    } else if (e && e->prefs().HasKey(ConsentStatusDataUtility::GetConsentStatusPrefKey(type))) {
      origin = "stored answer";
    }
    lines.push_back(name + ": " + status + " (" + origin + ")");
  }
  return lines;
}

void AskConsentAgain() {
  // The same request the SDK's start makes, shown on top of the game.
  if (Tovik* tovik = Tovik::Instance()) tovik->StartRoutine(Tovik::ShowConsent());
}

void ResetConsentAnswers() {
  using namespace Talvane::Consent;
  engine::Engine* e = CurrentEngine();
  if (!e) return;
  for (ConsentType type : kConsentTypeValues) {
    if (type == ConsentType::AdvertisingIdentifier) continue;  // the platform's, not an answer
    // Only the stored answers go; the statuses on the page still come from the running consent
    // service.
    e->prefs().DeleteKey(ConsentStatusDataUtility::GetConsentStatusPrefKey(type));
  }
  // Deleting only changes the preferences in memory until they are saved.
  e->prefs().Save();
}

// --- remote configuration ---

struct FetchLog {
  std::string outcome = "none yet";
  // Zero means no fetch has been timed, and ConfigLines then leaves the time out.
  double at = 0.0;
  int successToken = 0, failToken = 0;
};
FetchLog& Fetches() {
  static FetchLog log;
  return log;
}
size_t& SelectedKey() {
  // A row number in ConfigRows, not a key: when a new key sorts in above it, the selection falls
  // on a different key.
  static size_t selected = 0;
  return selected;
}

using KeyRow = TesterPages::ConfigKey;
std::function<std::vector<KeyRow>()>& ExtraKeys() {
  static std::function<std::vector<KeyRow>()> keys;
  return keys;
}

// The keys the SDK read, then the extra ones, each once, sorted by key.
std::vector<KeyRow> ConfigRows() {
  // The map gives both the order and the uniqueness.
  std::map<std::string, KeyRow> byKey;
  const nlohmann::json state = DumpRemoteConfigState();
  for (const nlohmann::json& k : state["keys"]) {
    const std::string key = k.value("key", "");
    byKey[key] = {key, k.value("value", ""), k.value("origin", "")};
  }
  if (ExtraKeys()) {
    // try_emplace leaves an existing row alone, so what the SDK recorded wins over an extra row
    // with the same key.
    for (KeyRow& row : ExtraKeys()()) byKey.try_emplace(row.key, row);
  }
  std::vector<KeyRow> rows;
  for (auto& [key, row] : byKey) rows.push_back(std::move(row));
  // An override of a key nobody read yet still shows.
  for (const auto& [key, value] : ParameterOverrides::All()) {
    // These rows are appended after the sorted ones, so an override of an unread key stands at the
    // end of the list.
    bool listed = false;
    for (const KeyRow& row : rows) listed = listed || row.key == key;
    if (!listed) rows.push_back({key, value, "override"});
  }
  return rows;
}

std::vector<std::string> ConfigLines() {
  const nlohmann::json state = DumpRemoteConfigState();
  std::vector<std::string> lines;
  lines.push_back("State: " + state.value("state", "") + ", source: " + state.value("source", ""));
  const FetchLog& fetch = Fetches();
  lines.push_back("Last fetch: " + fetch.outcome +
                  (fetch.at > 0 ? " at " + Seconds(fetch.at) : ""));
  const std::vector<KeyRow> rows = ConfigRows();
  // The list can shrink, for example when an override that was its own row is cleared, so the
  // selection is pulled back to the last row. The check for empty keeps size() - 1 from wrapping
  // round.
  if (!rows.empty()) SelectedKey() = std::min(SelectedKey(), rows.size() - 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const KeyRow& r = rows[i];
    const bool overridden = ParameterOverrides::Find(r.key).has_value();
    // An active override is named as the origin whatever the row itself recorded.
    lines.push_back(std::string(i == SelectedKey() ? "> " : "  ") + r.key + " = \"" + r.value +
                    "\" (" + (overridden ? "override" : r.origin) + ")");
  }
  return lines;
}

void MoveSelection(int step) {
  const size_t count = ConfigRows().size();
  if (count == 0) return;
  // The count is added to the step before the cast, so the unsigned sum cannot go below zero. With
  // 5 rows, row 0 and step -1 this is (0 + 5 + 4) % 5 = 4, the last row; from row 4, step 1 gives
  // (4 + 5 + 6) % 5 = 0.
  SelectedKey() =
      (SelectedKey() + count + static_cast<size_t>(step + static_cast<int>(count))) % count;
}

void OverrideSelected(const std::function<std::string(const std::string&)>& change) {
  const std::vector<KeyRow> rows = ConfigRows();
  if (rows.empty()) return;
  // Clamped again, because the rows may have changed since the page last drew its marker.
  const KeyRow& row = rows[std::min(SelectedKey(), rows.size() - 1)];
  // The change starts from the value in the row, so repeated presses of "Value +1" build on each
  // other once the row carries the new value.
  ParameterOverrides::Set(row.key, change(row.value));
}

std::string AddToNumber(const std::string& text, int step) {
  long long value = 0;
  // Parsing stops at the first character that does not fit, and value stays 0 when nothing does.
  // With step 1, "12" gives "13", "1.5" gives "2" and "TRUE" gives "1".
  std::from_chars(text.data(), text.data() + text.size(), value);
  return std::to_string(value + step);
}

void ClearSelectedOverride() {
  const std::vector<KeyRow> rows = ConfigRows();
  if (!rows.empty()) ParameterOverrides::Clear(rows[std::min(SelectedKey(), rows.size() - 1)].key);
}

// --- adverts: readiness and the test network ---

using platform::AdFormat;
using platform::AdOutcome;

std::vector<std::string> AdvertLines() {
  std::vector<std::string> lines;
  engine::Engine* e = CurrentEngine();
  if (!e) return lines;
  std::string provider = "not started";
  auto* interstitials = e->FindObjectOfType<InterstitialMechanism>(true);
  // Tested first, so mediation is named whenever its provider exists, even if the interstitial
  // mechanism has a provider set as well.
  if (e->FindObjectOfType<IronSourceProvider>(true)) {
    provider = "mediation (test ad network)";
  } else if (interstitials && interstitials->AdsProvider()) {
    provider = "alternative services";
  }
  lines.push_back("Provider: " + provider);
  // The network lines are left out altogether when that system is not present.
  if (auto* network = e->GetSystem<platform::TestAdNetwork>()) {
    lines.push_back(std::string("Test network: ") +
                    (network->initialized() ? "started" : "not started") + ", interstitial " +
                    (network->interstitialLoaded()    ? "ready"
                     : network->interstitialLoading() ? "loading"
                                                      : "not loaded") +
                    ", rewarded " + (network->rewardedAvailable() ? "ready" : "not ready") +
                    ", banner " +
                    (network->bannerVisible()  ? "shown"
                     : network->bannerLoaded() ? "loaded"
                                               : "not loaded"));
    if (network->onScreen())
      lines.push_back(std::string("On screen: ") + platform::ToString(network->onScreenFormat()));
  }
  return lines;
}

AdOutcome NextOutcomeOf(AdFormat format) {
  engine::Engine* e = CurrentEngine();
  auto* network = e ? e->GetSystem<platform::TestAdNetwork>() : nullptr;
  // With no network, or no outcomes listed, the next advert is taken to complete, so the button
  // always has something to show.
  if (!network || network->settings().For(format).outcomes.empty()) return AdOutcome::Complete;
  return network->settings().For(format).outcomes.front();
}

// Cycles the outcome the test network gives the next advert of `format`.
void CycleNextOutcome(AdFormat format) {
  engine::Engine* e = CurrentEngine();
  auto* network = e ? e->GetSystem<platform::TestAdNetwork>() : nullptr;
  if (!network) return;
  // A reference into the network's own settings, so the assignments below take effect there.
  std::vector<AdOutcome>& outcomes = network->mutableSettings().For(format).outcomes;
  const AdOutcome order[] = {AdOutcome::Complete, AdOutcome::Cancel, AdOutcome::LoadFail,
                             AdOutcome::ShowFail};
  const AdOutcome current = NextOutcomeOf(format);
  // Stays Complete when the current outcome is not in the list above.
  AdOutcome next = AdOutcome::Complete;
  for (size_t i = 0; i < 4; ++i) {
    // The remainder wraps the cycle: LoadFail at 2 leads to ShowFail, and ShowFail at 3 leads to
    // index 0, Complete.
    if (order[i] == current) next = order[(i + 1) % 4];
  }
  // An empty list counted as Complete, so the first press adds Cancel. Otherwise only the front
  // entry changes and the outcomes queued behind it stay.
  if (outcomes.empty()) {
    outcomes.push_back(next);
  } else {
    outcomes.front() = next;
  }
}

TesterButton OutcomeButton(const char* name, const char* what, AdFormat format) {
  // The static label is empty because the panel prefers the dynamic one. The lambda keeps `what`
  // as a bare pointer, so pass a string literal or something else that lives as long as the
  // button.
  return {name, "", [format] { CycleNextOutcome(format); },
          [what, format] {
            return std::string("Next ") + what + ":\n" + platform::ToString(NextOutcomeOf(format));
          }};
}

// --- analytics ---

std::vector<std::string> AnalyticsLines() {
  std::vector<std::string> lines;
  // Three states: on, off, and empty while nobody has set it.
  const std::optional<bool> collection = platform::AnalyticsStandin::Collection();
  lines.push_back(std::string("Collection: ") +
                  (collection ? (*collection ? "on" : "off") : "not set yet"));
  if (engine::Engine* e = CurrentEngine()) {
    const nlohmann::json impressions = DumpImpressionState(*e);
    // Each field is read with a default, so a member absent from the dump shows as 0 or is left
    // out instead of throwing.
    lines.push_back(
        "Pending impressions: " + Compact(impressions.value("pending", nlohmann::json(0))) +
        ", failed attempts in a row: " +
        std::to_string(static_cast<int>(impressions.value("failCount", 0.0))) +
        (impressions.value("sending", false) ? ", sending now" : ""));
    // Each pending record with the uploads it met this run.
    int shown = 0;
    for (const nlohmann::json& record : impressions.value("records", nlohmann::json::array())) {
      // Ten records at most, so that a long queue does not push the events off the page.
      if (++shown > 10) break;
      // Copied so that the attempts can be taken out and printed in front, without repeating them
      // in the record's own text.
      nlohmann::json about = record;
      const int attempts = about.value("attempts", 0);
      about.erase("attempts");
      lines.push_back("  " + std::to_string(attempts) + " attempt(s): " + Compact(about));
    }
  }
  const std::vector<nlohmann::json> events = platform::AnalyticsStandin::RecentEvents();
  lines.push_back("Last " + std::to_string(events.size()) + " events, newest first:");
  // Walked backwards, since the list has its newest event last.
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    std::string line = "  " + it->value("event", std::string("?"));
    // Parameters that are missing or empty add nothing to the line.
    if (auto p = it->find("parameters"); p != it->end() && !p->empty()) line += " " + Compact(*p);
    lines.push_back(std::move(line));
  }
  return lines;
}

// --- log ---

struct LogFilter {
  engine::LogLevel level = engine::LogLevel::Info;
  std::string category;  // empty: all
};
LogFilter& Filter() {
  // Shared by the page's lines, the two cycling buttons and their labels, so a press changes them
  // all together.
  static LogFilter filter;
  return filter;
}

const char* LevelName(engine::LogLevel level) {
  switch (level) {
    case engine::LogLevel::Info:
      // Info is the lowest level, so filtering by it lets every line through.
      return "all";
    case engine::LogLevel::Warning:
      return "warnings and errors";
    case engine::LogLevel::Error:
      return "errors";
  }
  // Reached only for a value outside the enumeration.
  return "all";
}

std::vector<std::string> LogLines() {
  const LogFilter& f = Filter();
  std::vector<std::string> lines;
  lines.push_back(std::string("Showing ") + LevelName(f.level) + ", category " +
                  (f.category.empty() ? "all" : f.category) + "; newest first");
  const std::vector<TesterLogLine> kept = TesterLogRing::Lines(f.level, f.category);
  // The ring returns oldest first. Reversed, the newest lines fall inside the limited window the
  // panel shows before any scrolling.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    const char* mark = it->level == engine::LogLevel::Error     ? "E "
                       : it->level == engine::LogLevel::Warning ? "W "
                                                                : "  ";
    lines.push_back(mark + it->message);
  }
  return lines;
}

void CycleLevel() {
  engine::LogLevel& level = Filter().level;
  level = level == engine::LogLevel::Info      ? engine::LogLevel::Warning
          : level == engine::LogLevel::Warning ? engine::LogLevel::Error
                                               : engine::LogLevel::Info;
}

void CycleCategory() {
  const std::vector<std::string> categories = TesterLogRing::Categories();
  std::string& current = Filter().category;
  // With nothing logged yet there is nothing to pick, so the filter returns to all.
  if (categories.empty()) {
    current.clear();
    return;
  }
  if (current.empty()) {
    current = categories.front();
    return;
  }
  // Finds the first category after the current one, which works even if new ones have appeared
  // since the last press. With "CP", "Tovik" and "game" the presses go from all to each in turn,
  // then past the end to the empty string, which means all again. It needs the sorted order
  // Categories returns.
  auto it = std::upper_bound(categories.begin(), categories.end(), current);
  current = it == categories.end() ? std::string() : *it;
}

}  // namespace

void TesterPages::SetExtraConfigKeys(std::function<std::vector<ConfigKey>()> keys) {
  // Replaces the function given before; an empty one removes the extra rows. It is called each
  // time the rows are built, so it should be cheap.
  ExtraKeys() = std::move(keys);
}

void TesterPages::Add(const std::string& key, TesterSection section) {
  for (auto& [k, s] : Sections()) {
    if (k == key) {
      // Replacing in place keeps the section's position on its page and makes a repeated
      // registration harmless.
      s = std::move(section);
      return;
    }
  }
  // Growing the vector can move its elements, so pointers obtained from Of must not be kept across
  // an Add.
  Sections().emplace_back(key, std::move(section));
}

// A page nobody added to gives an empty list. The pointers refer into the registry itself, so
// callers use them at once.
std::vector<const TesterSection*> TesterPages::Of(const std::string& page) {
  std::vector<const TesterSection*> out;
  for (const auto& [key, section] : Sections()) {
    if (section.page == page) out.push_back(&section);
  }
  return out;
}

void TesterPages::AddSdkSections() {
  // This whole method may run again for a new panel: Install ignores a second call, the fetch
  // handlers are guarded by their token, and Add replaces by key.
  TesterLogRing::Install();
  FetchLog& fetches = Fetches();
  // A token of 0 means not subscribed yet. The handlers capture nothing and write to the static
  // record, so they go on working after the panel that caused them is gone.
  if (fetches.successToken == 0) {
    // The panel is made on a successful fetch, so that is the first outcome it knows.
    fetches.outcome = "success";
    if (engine::Engine* e = CurrentEngine()) fetches.at = e->time().realtimeSinceStartup();
    fetches.successToken =
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([] {
          Fetches().outcome = "success";
          if (engine::Engine* e = CurrentEngine()) Fetches().at = e->time().realtimeSinceStartup();
        });
    fetches.failToken = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([] {
      Fetches().outcome = "failed";
      if (engine::Engine* e = CurrentEngine()) Fetches().at = e->time().realtimeSinceStartup();
    });
  }
  Add("sdk.consent", {"Consent",
                      ConsentLines,
                      {{"AskAgain", "Ask again", AskConsentAgain, nullptr},
                       {"ResetAnswers", "Reset answers", ResetConsentAnswers, nullptr}}});
  // Eight buttons, which leaves one free place in the panel's grid of nine.
  Add("sdk.remoteConfig",
      {"RemoteConfig",
       ConfigLines,
       {{"PreviousKey", "Previous key", [] { MoveSelection(-1); }, nullptr},
        {"NextKey", "Next key", [] { MoveSelection(1); }, nullptr},
        {"Fetch", "Fetch now", [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }, nullptr},
        {"SetTrue", "Set TRUE", [] { OverrideSelected([](const std::string&) { return "TRUE"; }); },
         nullptr},
        {"SetFalse", "Set FALSE",
         [] { OverrideSelected([](const std::string&) { return "FALSE"; }); }, nullptr},
        {"ClearOverride", "Clear override", ClearSelectedOverride, nullptr},
        {"Increase", "Value +1",
         [] { OverrideSelected([](const std::string& v) { return AddToNumber(v, 1); }); }, nullptr},
        {"Decrease", "Value -1",
         [] { OverrideSelected([](const std::string& v) { return AddToNumber(v, -1); }); },
         nullptr}}});
  Add("sdk.adverts",
      {"Adverts",
       AdvertLines,
       {OutcomeButton("NextInterstitialOutcome", "interstitial", AdFormat::Interstitial),
        OutcomeButton("NextRewardedOutcome", "rewarded", AdFormat::Rewarded),
        OutcomeButton("NextBannerOutcome", "banner", AdFormat::Banner)}});
  Add("sdk.analytics", {"Analytics",
                        AnalyticsLines,
                        {{"SendTestEvent", "Send test event",
                          [] { Tovik::SendEvent("tester_gui_event"); }, nullptr}}});
  // "Level" and "Category" leave their fixed label empty and compute it from the filter, so the
  // button itself shows the current choice.
  Add("sdk.log", {"Log",
                  LogLines,
                  {{"Level", "", CycleLevel,
                    [] { return std::string("Level: ") + LevelName(Filter().level); }},
                   {"Category", "", CycleCategory,
                    [] {
                      return "Category: " +
                             (Filter().category.empty() ? std::string("all") : Filter().category);
                    }},
                   {"CrashLog", "Crash report line",
                    [] { Tovik::CrashlyticsLogMessage("TesterGUI message"); }, nullptr}}});
}

}  // namespace rampline::sdk
