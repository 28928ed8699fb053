// The QA panel, driven as a tester drives it: opened with F2 in a run whose remote
// configuration switches it on, its buttons pressed by path, their effects read back
// from the state dump. Overrides reach the game's pacing, only "force" goes past it,
// the test network's next outcome is set from the panel, and the layout fits a phone
// held either way.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "GameAssembly.h"
#include "GameHost.h"
#include "engine/EngineLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiWalk.h"
#include "platform/TestAdNetwork.h"
#include "support/UniqueTempDir.h"

namespace rampline {
namespace {

namespace fs = std::filesystem;
// The closing slash lets a path below the panel be appended as it stands, and keeps the prefix
// test in ExpectThePanelFits to objects under the panel, not the panel itself.
constexpr const char* kPanel = "Tovik/TesterGUI/Panel/";
// 1200 frames, which at 1/60 s a frame is 20 simulated seconds.
constexpr int64_t kFramesToTheCourse = 60 * 20;

// Owns one headless game and its temporary folder for the length of a test. A constructor cannot
// use ASSERT, so the result of Boot is kept and a test has to check booted() before it relies on
// the panel.
class QaPanel {
 public:
  explicit QaPanel(int width = 1280, int height = 720) : dir_("rampline-qa-panel") {
    // Has to be on disk before Boot, as it carries the switch that makes the panel. The temporary
    // stream closes, and so flushes, at the end of this statement.
    std::ofstream(dir_.path() / "remote.json") << R"({"TESTER_GUI_ON": "TRUE"})";
    cli::HostSettings s;
    s.headless = true;
    s.nullRenderer = true;
    s.dataDir = dir_.path() / "data";
    fs::create_directories(s.dataDir);
    s.contentRoot = RAMPLINE_CONTENT_DIR;
    s.remoteConfig = dir_.path() / "remote.json";
    s.width = width;
    s.height = height;
    game_ = std::make_unique<cli::GameHost>(s);
    booted_ = game_->Boot({});
    game_->Run(kFramesToTheCourse);
  }
  // Shuts the game down while its folder still exists: members go in reverse order, so game_ is
  // destroyed before dir_.
  ~QaPanel() { game_->Shutdown(); }

  bool booted() const { return booted_; }
  engine::Engine& engine() { return game_->engine(); }
  nlohmann::json Dump() { return game_->DumpState(); }
  // Gives the press and the release a frame each, so the game sees both and a second call with the
  // same key counts as a new press. Every call moves the game on by two frames.
  void Key(const char* name) {
    engine().input().InjectKey(name, true);
    game_->Run(1);
    engine().input().InjectKey(name, false);
    game_->Run(1);
  }
  // Presses a panel object by its path below the panel; false when it is not there to press.
  bool Press(const std::string& path) {
    const bool pressed = cli::PressUiObject(engine(), kPanel + path);
    // The frame after the press lets its effect reach the texts and the dump before the caller
    // reads them. It runs even when nothing was pressed.
    game_->Run(1);
    return pressed;
  }
  // Looks the exact path up in a fresh state dump. The marker for a missing entry differs from an
  // empty string, so a hidden text and a blank one can be told apart.
  std::string Shown(const std::string& path) {
    const nlohmann::json dump = Dump();
    for (const nlohmann::json& entry : dump["ui"]) {
      if (entry["path"] == kPanel + path) return entry["text"];
    }
    return "(not shown)";
  }
  std::string Body() { return Shown("Body/Text"); }

 private:
  testing::UniqueTempDir dir_;
  std::unique_ptr<cli::GameHost> game_;
  bool booted_ = false;
};

TEST(QaPanel, F2OpensItAndTheTabsSwitchPages) {
  QaPanel panel;
  ASSERT_TRUE(panel.booted());
  nlohmann::json dump = panel.Dump();
  ASSERT_TRUE(dump.contains("testerGui")) << "the remote switch makes the panel";
  EXPECT_EQ(dump["testerGui"]["shown"], false);
  EXPECT_FALSE(panel.Press("Tabs/Log")) << "a hidden panel has nothing to press";

  panel.Key("f2");
  EXPECT_EQ(panel.Dump()["testerGui"]["shown"], true);
  EXPECT_NE(panel.Body().find("PrivacyPolicy: Granted (stored answer)"), std::string::npos)
      << panel.Body();
  // Consent comes last because the panel opened with the consent text: by then its tab has to
  // switch back from another page, and the Adverts buttons are hidden for the check after the
  // loop.
  for (const char* page :
       {"RemoteConfig", "Adverts", "Analytics", "CrossPromo", "Log", "Consent"}) {
    ASSERT_TRUE(panel.Press(std::string("Tabs/") + page));
    EXPECT_EQ(panel.Dump()["testerGui"]["page"], page);
    EXPECT_NE(panel.Body(), "(not shown)") << page;
  }
  // A page's buttons show with it only.
  EXPECT_FALSE(panel.Press("Actions/Adverts/ForceInterstitial"));
  ASSERT_TRUE(panel.Press("Close"));
  EXPECT_EQ(panel.Dump()["testerGui"]["shown"], false);
  // After the Close button one key press has to open the panel again, so the key follows the
  // panel's real state and not its own count of presses.
  panel.Key("f2");
  EXPECT_EQ(panel.Dump()["testerGui"]["shown"], true);
}

// Overrides are this run's, marked in the dump, and the game's pacing obeys them; the
// paced button is refused by the rule the panel names, the force button is not.
TEST(QaPanel, OverridesReachThePacingAndOnlyForceGoesPastIt) {
  QaPanel panel;
  ASSERT_TRUE(panel.booted());
  panel.Key("f2");
  ASSERT_TRUE(panel.Press("Tabs/RemoteConfig"));
  // The leading mark limits the match to the selected key, and the trailing space keeps out a
  // longer key that merely begins with this name.
  const std::string wanted = "> INTERSTITIAL_AD_FREQUENCY_INTERVAL ";
  // The limit of 200 presses turns a key that is never reached into a failed assertion below
  // instead of an endless loop.
  for (int i = 0; i < 200 && panel.Body().find(wanted) == std::string::npos; ++i) {
    ASSERT_TRUE(panel.Press("Actions/RemoteConfig/NextKey"));
  }
  ASSERT_NE(panel.Body().find(wanted), std::string::npos) << panel.Body();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(panel.Press("Actions/RemoteConfig/Increase"));
  EXPECT_NE(panel.Body().find(wanted + "= \"3\" (override)"), std::string::npos) << panel.Body();

  nlohmann::json dump = panel.Dump();
  EXPECT_EQ(dump["remoteConfig"]["overrides"]["INTERSTITIAL_AD_FREQUENCY_INTERVAL"], "3");
  EXPECT_EQ(dump["remoteConfig"]["gameSwitches"]["INTERSTITIAL_AD_FREQUENCY_INTERVAL"]["origin"],
            "override");
  const auto shows = [&] {
    return platform::TestAdNetwork::Of(panel.engine())
        .showCount(platform::AdFormat::Interstitial, "DefaultInterstitial");
  };
  // Taken before the paced request as well as the forced one. The later check for exactly one more
  // show therefore also proves that the paced request showed nothing.
  const int before = shows();

  ASSERT_TRUE(panel.Press("Tabs/Adverts"));
  // The panel names the count the next request would reach: "1 of 3" here, then "2 of 3" once the
  // paced request has stored a counter of 1.
  EXPECT_NE(panel.Body().find("blocked by placement counter (1 of 3)"), std::string::npos)
      << panel.Body();
  ASSERT_TRUE(panel.Press("Actions/Adverts/ShowInterstitial"));
  EXPECT_EQ(panel.Dump()["prefs"]["InterstitialPlacementCounter"], 1)
      << "the paced request counted";
  EXPECT_NE(panel.Body().find("blocked by placement counter (2 of 3)"), std::string::npos)
      << panel.Body();
  ASSERT_TRUE(panel.Press("Actions/Adverts/ForceInterstitial"));
  EXPECT_EQ(shows(), before + 1) << "force shows whatever the counter says";
  EXPECT_EQ(panel.Dump()["ads"]["wrapper"]["isShowingAd"], true);
}

TEST(QaPanel, SetsTheTestNetworksNextOutcomeAndResetsConsentAnswers) {
  QaPanel panel;
  ASSERT_TRUE(panel.booted());
  panel.Key("f2");
  ASSERT_TRUE(panel.Press("Tabs/Adverts"));
  ASSERT_TRUE(panel.Press("Actions/Adverts/NextRewardedOutcome"));
  ASSERT_TRUE(panel.Press("Actions/Adverts/NextRewardedOutcome"));
  EXPECT_EQ(panel.Shown("Actions/Adverts/NextRewardedOutcome/Label"), "Next rewarded:\nloadFail");
  const auto& outcomes = platform::TestAdNetwork::Of(panel.engine()).settings().rewarded.outcomes;
  // Has to be fatal, since front() on an empty container is undefined.
  ASSERT_FALSE(outcomes.empty());
  EXPECT_EQ(outcomes.front(), platform::AdOutcome::LoadFail);

  nlohmann::json prefs = panel.Dump()["prefs"];
  // Without a stored answer to begin with, the check that the reset removed it would pass for
  // nothing.
  ASSERT_TRUE(prefs.contains("consent_status_PrivacyPolicy")) << prefs.dump();
  ASSERT_TRUE(panel.Press("Tabs/Consent"));
  ASSERT_TRUE(panel.Press("Actions/Consent/ResetAnswers"));
  // The dump is a snapshot, so it has to be taken again to see the reset.
  prefs = panel.Dump()["prefs"];
  EXPECT_FALSE(prefs.contains("consent_status_PrivacyPolicy"));
  EXPECT_FALSE(prefs.contains("consent_status_Analytics"));
}

TEST(QaPanel, AnalyticsAndLogPagesShowTheLatestFiltered) {
  QaPanel panel;
  ASSERT_TRUE(panel.booted());
  panel.Key("f2");
  ASSERT_TRUE(panel.Press("Tabs/Analytics"));
  ASSERT_TRUE(panel.Press("Actions/Analytics/SendTestEvent"));
  const std::string analytics = panel.Body();
  EXPECT_NE(analytics.find("Collection: on"), std::string::npos) << analytics;
  // Matching the heading together with the line under it proves the event is first in the list,
  // not just somewhere on the page.
  const size_t newest = analytics.find("newest first:\n  tester_gui_event");
  EXPECT_NE(newest, std::string::npos) << analytics;

  ASSERT_TRUE(panel.Press("Tabs/Log"));
  // Both lines are logged before the filter is pressed, so the filter has to act on entries that
  // already exist. Each press then narrows it by one step.
  engine::EngineLog::Warning("qa-panel-test warning line");
  engine::EngineLog::Info("qa-panel-test info line");
  ASSERT_TRUE(panel.Press("Actions/Log/Level"));  // warnings and errors
  std::string log = panel.Body();
  EXPECT_NE(log.find("W qa-panel-test warning line"), std::string::npos) << log;
  EXPECT_EQ(log.find("qa-panel-test info line"), std::string::npos) << log;
  EXPECT_EQ(panel.Shown("Actions/Log/Level/Label"), "Level: warnings and errors");
  ASSERT_TRUE(panel.Press("Actions/Log/Level"));  // errors only
  log = panel.Body();
  EXPECT_EQ(log.find("qa-panel-test warning line"), std::string::npos) << log;
}

// Every button on screen, none over another, every label legible without shrinking
// below its floor. One size per test: the SDK starts once per process.
void ExpectThePanelFits(int width, int height) {
  QaPanel panel(width, height);
  ASSERT_TRUE(panel.booted());
  panel.Key("f2");
  for (const char* page :
       {"Consent", "RemoteConfig", "Adverts", "Analytics", "CrossPromo", "Log"}) {
    ASSERT_TRUE(panel.Press(std::string("Tabs/") + page));
    struct Box {
      std::string path;
      float x0, y0, x1, y1;
    };
    std::vector<Box> buttons;
    engine::ui::WalkUi(panel.engine(), [&](const engine::ui::UiVisit& v) {
      const std::string path = v.object.Path();
      // A match at position 0 is a prefix test; the game's own UI outside the panel is left out.
      if (path.rfind(kPanel, 0) != 0) return;
      // The fourth component of 1 makes this a point, so the matrix's translation applies and the
      // corners come out in screen coordinates.
      const engine::Vec4 a = v.frame.toScreen * engine::Vec4(v.frame.rect.min(), 0.f, 1.f);
      const engine::Vec4 b = v.frame.toScreen * engine::Vec4(v.frame.rect.max(), 0.f, 1.f);
      if (v.object.GetComponent<engine::ui::Button>())
        buttons.push_back({path, a.x, a.y, b.x, b.y});
      if (auto* label = v.object.GetComponent<engine::ui::Text>(); label && label->bestFit) {
        // The width after shrinking has to fit, with half a unit for rounding. A label 200 wide in
        // a frame of 100 passes at a scale of 0.5 (100) but fails if the scale stops at 0.6 (120).
        EXPECT_LE(label->preferredWidth() * label->FitScale(), v.frame.rect.width + 0.5f)
            << path << " '" << label->text << "' at " << width << "x" << height;
      }
    });
    // Guards the loops below, which would pass without checking anything if the walk found no
    // buttons.
    ASSERT_GE(buttons.size(), 9u) << page;  // tabs, close, scrolling and the page's own
    for (size_t i = 0; i < buttons.size(); ++i) {
      const Box& a = buttons[i];
      EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= width && a.y1 <= height)
          << a.path << " at " << width;
      // Starting after i compares each pair once and no button with itself.
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const Box& b = buttons[j];
        // Two boxes are apart when one ends before the other begins on either axis, and touching
        // edges count as apart. Spans of 0 to 100 and 100 to 200 pass; 0 to 100 and 99 to 200 fail
        // if the boxes also share height.
        const bool apart = a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0;
        EXPECT_TRUE(apart) << a.path << " overlaps " << b.path << " at " << width;
      }
    }
  }
}

TEST(QaPanel, FitsPortrait) { ExpectThePanelFits(540, 960); }
TEST(QaPanel, FitsLandscape) { ExpectThePanelFits(1280, 720); }

}  // namespace
}  // namespace rampline
