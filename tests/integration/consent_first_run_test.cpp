// A fresh install asks for consent once: the privacy popup shows over the boot, the
// input script accepts it, both statuses are Granted and remote values arrive; the next
// start on the same data directory asks nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "GameHost.h"
#include "app/AppService.h"
#include "InputScript.h"
#include "engine/Engine.h"
#include "platform/StandinSettings.h"
#include "sdk/Tovik.h"

namespace rampline::cli {
namespace {

struct Folder {
  Folder() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() /
           ("rampline-consent-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path / "data");
  }
  ~Folder() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

nlohmann::json RunOnce(const Folder& folder, const std::string& script, int frames) {
  // One process, several runs: each starts with the process-wide state of a fresh start.
  sdk::Tovik::ResetForNewEngine();
  app::AppService::ResetForNewEngine();
  HostSettings settings;
  settings.headless = true;
  settings.nullRenderer = true;
  settings.dataDir = folder.path / "data";
  settings.contentRoot = RAMPLINE_CONTENT_DIR;
  settings.remoteConfig = folder.path / "remote.json";
  GameHost host(settings);
  InputScriptParse parsed = ParseInputScript(script, "script");
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_TRUE(host.Boot(parsed.events));
  host.Run(frames);
  nlohmann::json state = host.DumpState();
  host.Shutdown();
  return state;
}

int PopupShows(const Folder& folder) {
  platform::StandinSettings::FlushRecords();
  std::ifstream in(folder.path / "data" / "standins" / "privacyPopup.jsonl");
  int shows = 0;
  for (std::string line; std::getline(in, line);) {
    shows += nlohmann::json::parse(line).value("call", "") == "ShowTosAndPrivacyPolicyPopup";
  }
  return shows;
}

TEST(ConsentFirstRun, TheScriptAcceptsAndTheNextStartAsksNothing) {
  Folder folder;
  std::ofstream(folder.path / "remote.json") << R"({"TESTER_GUI_ON": "FALSE", "from_file": "yes"})";
  // Only the script answers the popup.
  std::ofstream(folder.path / "data" / "standins.json") << R"({"privacyPopup": {"acceptAfterSeconds": -1}})";
  nlohmann::json before = RunOnce(folder, "", 30);
  EXPECT_EQ(before["consent"]["PrivacyPolicy"], "Unknown");
  EXPECT_EQ(PopupShows(folder), 1);

  nlohmann::json first = RunOnce(folder, "0.3 press PrivacyPopup/Panel/Accept\n", 120);
  EXPECT_EQ(first["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(first["consent"]["Analytics"], "Granted");
  EXPECT_EQ(first["prefs"]["consent_status_PrivacyPolicy"], 1);
  EXPECT_TRUE(first["sdk"]["remoteConfigStarted"].get<bool>());
  bool fromFile = false;
  for (const auto& key : first["remoteConfig"]["keys"]) {
    if (key["key"] == "from_file") fromFile = key["value"] == "yes" && key["origin"] == "remote";
    EXPECT_NE(key["key"], "AppsFlyer_devKey");
  }
  EXPECT_TRUE(fromFile);
  EXPECT_EQ(PopupShows(folder), 2);  // the unanswered first run asked again

  nlohmann::json second = RunOnce(folder, "", 60);
  EXPECT_EQ(second["consent"]["Analytics"], "Granted");
  EXPECT_EQ(PopupShows(folder), 2);
}

}  // namespace
}  // namespace rampline::cli
