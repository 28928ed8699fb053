/*
 * Registers pages and buttons with the QA panel and reports the panel's state.
 * InstallTesterSections hands over functions rather than finished text: the line builders and
 * button actions look up the current engine or application service each time they run, so neither
 * has to exist at registration. Cross-promotion state passes through Flatten to become indented
 * lines, while the pacing page is put together from the wrapper and the stored counters. The code
 * is layered by build flags: the pacing part needs both the SDK and the application, and without
 * the SDK the public functions remain but do nothing or report an absent panel.
 */
#include "TesterSections.h"

#include <cstdio>
#include <string>
#include <vector>

#include "CrossPromoState.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"

#ifdef RAMPLINE_SDK_AVAILABLE
#include "sdk/TesterGUI.h"
#include "sdk/TesterLogRing.h"
#include "sdk/TesterPages.h"
#include "sdk/Tovik.h"
#endif
#ifdef RAMPLINE_APP_AVAILABLE
#include "app/AdTypes.h"
#include "app/AdsState.h"
#include "app/AppService.h"
#include "app/TovikSaveKeys.h"
#include "app/TovikWrapper.h"
#endif

namespace rampline::cli {

#ifdef RAMPLINE_SDK_AVAILABLE
namespace {

// Strings come out without quotes, other values as one line of JSON. The replace handler matters
// because dump would otherwise throw on invalid UTF-8.
std::string Compact(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>()
                           : value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A JSON value as indented lines: objects and arrays open up, short values stay on their key's
// line.
void Flatten(const nlohmann::json& value, const std::string& indent,
             std::vector<std::string>& out) {
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      // Only a container whose one-line form exceeds 60 bytes opens up, two spaces deeper.
      // {"a":{"b":1}} gives the single line a: {"b":1}, and a long string stays on its key's line
      // whatever its length.
      if ((item.is_object() || item.is_array()) && !item.empty() && Compact(item).size() > 60) {
        out.push_back(indent + key + ":");
        Flatten(item, indent + "  ", out);
      } else {
        out.push_back(indent + key + ": " + Compact(item));
      }
    }
  } else if (value.is_array()) {
    for (const nlohmann::json& item : value) {
      if ((item.is_object() || item.is_array()) && Compact(item).size() > 60) {
        out.push_back(indent + "-");
        Flatten(item, indent + "  ", out);
      } else {
        out.push_back(indent + "- " + Compact(item));
      }
    }
  } else {
    out.push_back(indent + Compact(value));
  }
}

std::vector<std::string> CrossPromoLines() {
  std::vector<std::string> lines;
  engine::Engine* e = engine::Engine::Current();
  if (!e) return lines;
  // The state has to be a JSON object, since value() throws on other types. "active" is read for
  // the heading first and then erased, so that Flatten does not list it a second time.
  nlohmann::json state = DumpCrossPromoState(*e);
  lines.push_back(std::string("Cross-promotion ") +
                  (state.value("active", false) ? "running" : "off"));
  for (std::string& line : DescribeCrossPromoCreatives()) lines.push_back(std::move(line));
  state.erase("active");
  Flatten(state, "", lines);
  return lines;
}

#ifdef RAMPLINE_APP_AVAILABLE
// Null without a current engine or without a service in it, so callers check the result on each
// use.
app::AppService* Service() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<app::AppService>(true) : nullptr;
}

// The cast gives null both when the service has no wrapper and when its wrapper is of another
// class; PacingLines shows either as "not made yet".
app::TovikWrapper* Wrapper() {
  app::AppService* service = Service();
  return service ? dynamic_cast<app::TovikWrapper*>(service->Wrapper()) : nullptr;
}

std::vector<std::string> PacingLines() {
  std::vector<std::string> lines;
  engine::Engine* e = engine::Engine::Current();
  app::TovikWrapper* wrapper = Wrapper();
  if (!e || !wrapper) {
    lines.push_back("Game wrapper: not made yet");
    return lines;
  }
  // Counters that were never stored read as 0 through the default given to GetInt.
  engine::PreferenceStore& prefs = e->prefs();
  char since[48];
  std::snprintf(since, sizeof since, "%.1f s", wrapper->SecondsSinceLastReset());
  lines.push_back(std::string("Game wrapper: ") +
                  (wrapper->IsShowingAd() ? "an advert is showing" : "idle") +
                  (wrapper->IsReviewMode() ? ", review mode" : ""));
  lines.push_back(
      "Placement counter " +
      std::to_string(prefs.GetInt(app::TovikSaveKeys::InterstitialPlacementCounter, 0)) +
      ", first shown " +
      std::to_string(prefs.GetInt(app::TovikSaveKeys::FirstIntertitialShown, 0)) +
      ", since the last reset " + since);
  lines.push_back(
      "Rate-us counter " + std::to_string(prefs.GetInt(app::TovikSaveKeys::RateUsCounter, 0)) +
      (wrapper->SkipNextInterstitial() ? ", the next interstitial is skipped once" : ""));
  // An empty blocker means nothing holds the next interstitial back; otherwise the text is the
  // reason to show.
  const std::string blocker = wrapper->NextInterstitialBlocker();
  lines.push_back(blocker.empty() ? "Next interstitial request: would show"
                                  : "Next interstitial request: blocked by " + blocker);
  return lines;
}

// Does nothing without a service. The callback only logs how the video ended.
void ShowRewardedVideo() {
  if (app::AppService* service = Service()) {
    service->ShowVideoAd(app::AdVariant::FREE_UPGRADE, [](app::VideoResult result) {
      engine::EngineLog::Info("TesterGUI :: rewarded video ended: " + app::ToString(result));
    });
  }
}
#endif

}  // namespace
#endif

void InstallTesterSections() {
#ifdef RAMPLINE_SDK_AVAILABLE
  sdk::TesterLogRing::Install();
  // CrossPromoLines is passed, not called, and the empty braces give this page no buttons.
  sdk::TesterPages::Add("program.crossPromo", {"CrossPromo", CrossPromoLines, {}});
#ifdef RAMPLINE_APP_AVAILABLE
  using app::InterstitialPlacement;
  // The dump is kept in a named local because items() only refers to the JSON it walks; a
  // temporary would be gone before the loop body ran. Each entry must be an object, and its
  // "value" and "origin" must be strings when present, or value() throws.
  sdk::TesterPages::SetExtraConfigKeys([] {
    std::vector<sdk::TesterPages::ConfigKey> keys;
    const nlohmann::json switches = app::DumpGameSwitches();
    for (const auto& [key, entry] : switches.items()) {
      keys.push_back({key, entry.value("value", ""), entry.value("origin", "")});
    }
    return keys;
  });
  // The buttons go through Service() and do nothing while it is null, except "Force banner on",
  // which calls the SDK directly and so passes the application service by.
  sdk::TesterPages::Add(
      "program.pacing",
      {"Adverts",
       PacingLines,
       {{"ShowInterstitial", "Interstitial (paced)",
         [] {
           if (app::AppService* s = Service())
             s->ShowInterstitial(InterstitialPlacement::DefaultInterstitial);
         },
         nullptr},
        {"ForceInterstitial", "Force interstitial",
         [] {
           if (app::AppService* s = Service())
             s->ForceShowInterstitial(InterstitialPlacement::DefaultInterstitial);
         },
         nullptr},
        {"ShowRewarded", "Rewarded video", ShowRewardedVideo, nullptr},
        {"ShowBanner", "Banner on",
         [] {
           if (app::AppService* s = Service()) s->ShowBanner();
         },
         nullptr},
        {"ForceBanner", "Force banner on", [] { sdk::Tovik::ShowBanner(); }, nullptr},
        {"HideBanner", "Banner off",
         [] {
           if (app::AppService* s = Service()) s->HideBanner();
         },
         nullptr}}});
#endif
#endif
}

bool TesterGuiPresent(engine::Engine& engine) {
#ifdef RAMPLINE_SDK_AVAILABLE
  return engine.FindObjectOfType<sdk::TesterGUI>(true) != nullptr;
#else
  (void)engine;
  return false;
#endif
}

// Without the SDK the result is still an object, {"present": false}, because nlohmann reads a
// braced list of key and value pairs as an object.
nlohmann::json DumpTesterGuiState(engine::Engine& engine) {
#ifdef RAMPLINE_SDK_AVAILABLE
  return sdk::TesterGUI::DumpState(engine);
#else
  (void)engine;
  return {{"present", false}};
#endif
}

}  // namespace rampline::cli
