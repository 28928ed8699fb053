// The whole game headless against the local promotion server: the main menu's square
// plays a creative downloaded from it, each creative that starts is tracked on it, and a
// press on the square goes through its click address to the store page.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "CrossPromoState.h"
#include "GameAssembly.h"
#include "GameHost.h"
#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "game/constants/Constants.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "platform/UrlOpener.h"
#include "sdk/Tovik.h"
#include "support/ToolServerProcess.h"
#include "support/UniqueTempDir.h"

#if defined(PROMO_SERVER) && defined(PROMO_CREATIVES)
namespace rampline {
namespace {

namespace fs = std::filesystem;

// Stands for the phone's link handling: records what the game asks to open.
class RecordingUrlOpener final : public platform::IUrlOpener {
 public:
  explicit RecordingUrlOpener(std::vector<std::string>& opened) : opened_(opened) {}
  bool OpenUrl(const std::string& url) override {
    opened_.push_back(url);
    return true;
  }

 private:
  std::vector<std::string>& opened_;
};

// The main menu's square, as an input script names it.
constexpr const char* kSquarePath = "LevelUI/Menu/CrossPromo";

class CrossPromotionEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    sdk::Tovik::ResetForNewEngine();
    app::AppService::ResetForNewEngine();
    previousOpener_ = platform::SetUrlOpener(std::make_unique<RecordingUrlOpener>(opened_));
  }
  void TearDown() override {
    if (host_) {
      host_->Shutdown();
    }
    host_.reset();
    platform::SetUrlOpener(std::move(previousOpener_));
    engine::video::VideoPlayer::SetDecodingEnabled(decoding_);
  }

  // Fills the server's folder with two square creatives and their queue, starts the server,
  // and boots the game against it with cross-promotion switched on remotely.
  // `alter` may change the generated files before the server serves them; `standins` are the
  // stand-ins' settings of the data folder.
  void Start(const std::function<void()>& alter = {},
             const nlohmann::json& standins = nlohmann::json::object()) {
    const std::string generate = std::string(PROMO_CREATIVES) + " " + serverRoot().string() +
                                 " --apps 2 --seconds 1 --size 64 > /dev/null";
    ASSERT_EQ(std::system(generate.c_str()), 0);
    if (alter) alter();
    server_.Start({PROMO_SERVER, "--root", serverRoot().string(), "--log", requestLog().string()});
    ASSERT_FALSE(server_.url().empty()) << "the promotion server did not start";
    fs::create_directories(dir_.path() / "data");
    if (!standins.empty()) std::ofstream(dir_.path() / "data" / "standins.json") << standins.dump();
    {
      // A returning player: a first launch keeps the menu's square hidden until a level
      // was started.
      auto prefs = engine::OpenSqlitePreferenceStore(dir_.path() / "data" / "prefs.sqlite");
      prefs->SetInt(game::Constants::SaveKeys::Attempt, 1);
      prefs->Save();
    }
    std::ofstream(dir_.path() / "remote.json") << R"({"CROSS_PROMO_ACTIVE": "TRUE"})";
    cli::HostSettings settings;
    settings.headless = true;
    settings.nullRenderer = true;
    settings.dataDir = dir_.path() / "data";
    settings.contentRoot = RAMPLINE_CONTENT_DIR;
    settings.remoteConfig = dir_.path() / "remote.json";
    settings.promoServer = server_.url();
    host_ = std::make_unique<cli::GameHost>(settings);
    ASSERT_TRUE(host_->Boot({}));
    // Decoded although nothing is drawn, so that the picture the player would see can be
    // looked at in the square's texture.
    engine::video::VideoPlayer::SetDecodingEnabled(true);
  }

  fs::path serverRoot() const { return dir_.path() / "server"; }
  fs::path requestLog() const { return dir_.path() / "requests.jsonl"; }
  engine::Engine& engine() { return host_->engine(); }

  std::vector<nlohmann::json> Requests(const std::string& pathPrefix) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(requestLog());
    for (std::string line; std::getline(in, line);) {
      auto entry = nlohmann::json::parse(line, nullptr, false);
      if (entry.is_object() && entry.value("path", "").rfind(pathPrefix, 0) == 0) {
        out.push_back(entry);
      }
    }
    return out;
  }

  // Runs game frames until `done`; the server answers on its own time, so the limit is in
  // real seconds.
  bool RunUntil(const std::function<bool()>& done, double seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) {
        return true;
      }
      host_->Run(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  int ImpressionsOf(const std::string& app) const {
    return static_cast<int>(Requests("/track/impression/" + app).size());
  }

  // The file name of the app's creative in the queue the server answers.
  std::string CreativeOf(const std::string& app) const {
    std::ifstream in(serverRoot() / "queue.json");
    const nlohmann::json queue = nlohmann::json::parse(in);
    for (const auto& square : queue["ad_units"]["video"]) {
      if (square["app_id"] == app) {
        return fs::path(square["assets"]["video"].get<std::string>()).filename().string();
      }
    }
    return {};
  }

  static std::string FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs until the course's main menu shows its square with an advert in it.
  void WaitForTheSquare(game::EmbeddedSquareAdPlayer*& square) {
    ASSERT_TRUE(RunUntil([&] {
      square = engine().FindObjectOfType<game::EmbeddedSquareAdPlayer>();
      return square && square->currentAd && square->rawImage.get() &&
             square->rawImage.get()->IsActiveAndEnabled();
    })) << "the main menu's square never showed an advert";
  }

  // Declared first: the server stops before its folder goes.
  testing::UniqueTempDir dir_{"rampline-promo-e2e"};
  testing::ToolServerProcess server_;
  std::vector<std::string> opened_;
  std::unique_ptr<platform::IUrlOpener> previousOpener_;
  std::unique_ptr<cli::GameHost> host_;
  bool decoding_ = engine::video::VideoPlayer::DecodingEnabled();
};

TEST_F(CrossPromotionEndToEnd, TheMenuSquarePlaysIsTrackedAndAPressOpensTheStore) {
  ASSERT_NO_FATAL_FAILURE(Start());
  game::EmbeddedSquareAdPlayer* square = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForTheSquare(square));
  EXPECT_EQ(square->sceneObject().Path(), kSquarePath);
  const nlohmann::json state = host_->DumpState();
  EXPECT_EQ(state["level"]["phase"], "menu");
  EXPECT_EQ(state["consent"]["PrivacyPolicy"], "Granted") << "the headless run accepts the popup";

  // One queue query for the square's unit, from this game.
  const std::vector<nlohmann::json> queries = Requests("/api/queue");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0]["method"], "POST");
  EXPECT_EQ(queries[0]["status"], 200);
  EXPECT_EQ(queries[0]["contentType"], "application/json");
  EXPECT_EQ(queries[0]["body"]["app_id"], "com.rampline.carstunt");
  EXPECT_TRUE(queries[0]["body"]["ad_units"].is_array() &&
              std::ranges::count(queries[0]["body"]["ad_units"], "video") == 1)
      << queries[0].dump();

  // The square plays the downloaded copy of a served creative into its own texture.
  const std::string played = square->currentAd->assetUrl;
  const std::string shownApp = square->currentAd->currentlyDisplayedAdInfo.promotedAppId;
  // What --dump-state reports of it.
  const nlohmann::json dumped = cli::DumpCrossPromoState(host_->engine());
  EXPECT_EQ(dumped["active"], true);
  EXPECT_EQ(dumped["square"]["showing"], true);
  EXPECT_EQ(dumped["square"]["promotedAppId"], shownApp);
  EXPECT_EQ(dumped["units"]["EmbeddedSquare"]["queues"]["default"]["size"], 2);
  ASSERT_TRUE(fs::is_regular_file(played)) << played;
  EXPECT_EQ(played.rfind((dir_.path() / "data").string(), 0), 0u)
      << "the creative is cached in the data directory: " << played;
  EXPECT_EQ(FileBytes(played), FileBytes(serverRoot() / "creatives" / CreativeOf(shownApp)));
  std::vector<std::string> downloads;
  for (const auto& r : Requests("/creatives/")) {
    EXPECT_EQ(r["status"], 200) << r.dump();
    downloads.push_back(r["path"]);
  }
  std::ranges::sort(downloads);
  // The other units' banners, pages and host pages come too; each file once.
  EXPECT_EQ(std::ranges::adjacent_find(downloads), downloads.end()) << "each creative is fetched once";
  EXPECT_EQ(std::ranges::count(downloads, "/creatives/square-1.mp4"), 1);
  EXPECT_EQ(std::ranges::count(downloads, "/creatives/square-2.mp4"), 1);
  const engine::Texture* texture = square->rawImage.get()->texture.get();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture, square->renderTexture.get());
  EXPECT_EQ(texture->width, 512);
  ASSERT_TRUE(RunUntil([&] { return texture->version > 1 && texture->rgba[3] == 255; }))
      << "no picture of the creative reached the square's texture";

  // Each creative that starts is tracked: the square moves on from one app to the other.
  ASSERT_TRUE(RunUntil([&] {
    return ImpressionsOf("com.rampline.promo1") >= 1 && ImpressionsOf("com.rampline.promo2") >= 1;
  })) << "impressions of both creatives did not reach the server";
  for (const auto& r : Requests("/track/impression/")) {
    EXPECT_EQ(r["status"], 200) << r.dump();
  }
  EXPECT_TRUE(Requests("/track/click/").empty());
  EXPECT_TRUE(opened_.empty());

  // A tap on the square, as an input script gives it: the click goes through the server's
  // tracking address, and the store page it redirects to is opened, once.
  ASSERT_TRUE(square->currentAd);
  const std::string clickedApp = square->currentAd->currentlyDisplayedAdInfo.promotedAppId;
  ASSERT_TRUE(cli::PressUiObject(engine(), kSquarePath));
  ASSERT_TRUE(RunUntil([&] { return !opened_.empty(); })) << "the store was never opened";
  EXPECT_EQ(opened_, std::vector<std::string>{"market://details?id=" + clickedApp});
  std::vector<nlohmann::json> clicks = Requests("/track/click/");
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0]["path"], "/track/click/" + clickedApp);
  EXPECT_EQ(clicks[0]["status"], 302);
  // The game plays on; the click is neither sent nor opened again meanwhile.
  const size_t impressions = Requests("/track/impression/").size();
  ASSERT_TRUE(RunUntil([&] { return Requests("/track/impression/").size() > impressions; }))
      << "the square stopped after the click";
  EXPECT_EQ(Requests("/track/click/").size(), 1u);
  EXPECT_EQ(opened_.size(), 1u);
}

// A served creative that is no video: tried once, never tracked, its cached copy removed so
// that a later run fetches it afresh; the square plays the other one, and the dump says
// which failed and why.
TEST_F(CrossPromotionEndToEnd, AnUnplayableCreativeIsSkippedUntrackedAndItsCopyRemoved) {
  ASSERT_NO_FATAL_FAILURE(Start([this] {
    std::ofstream(serverRoot() / "creatives" / CreativeOf("com.rampline.promo1"), std::ios::trunc)
        << std::string(200000, 'x');
  }));
  ASSERT_TRUE(RunUntil([&] { return ImpressionsOf("com.rampline.promo2") >= 3; }))
      << "the playable creative was not shown again and again";
  EXPECT_EQ(ImpressionsOf("com.rampline.promo1"), 0);
  const std::string bad = CreativeOf("com.rampline.promo1");
  EXPECT_EQ(std::ranges::count_if(Requests("/creatives/"),
                                  [&](const nlohmann::json& r) { return r["path"] == "/creatives/" + bad; }),
            1)
      << "fetched once, not again this run";
  for (const auto& entry : fs::recursive_directory_iterator(dir_.path() / "data")) {
    EXPECT_EQ(entry.path().filename().string().rfind(fs::path(bad).stem().string(), 0),
              std::string::npos)
        << "the cached copy stayed: " << entry.path();
  }
  const nlohmann::json dumped = cli::DumpCrossPromoState(host_->engine());
  int failed = 0;
  for (const auto& creative : dumped["creatives"]) {
    const bool isBad = creative["url"].get<std::string>().ends_with("/" + bad);
    EXPECT_EQ(creative["state"], isBad ? "failed" : "ready") << creative.dump();
    if (isBad) {
      ++failed;
      EXPECT_NE(creative["reason"].get<std::string>().find("cannot be played"), std::string::npos);
    }
  }
  EXPECT_EQ(failed, 1) << dumped["creatives"].dump();
}

// While the privacy popup is unanswered nothing reaches the promotion server (no queue, no
// creative, no tracking), even with the platform's tracking on; the answer starts it all.
TEST_F(CrossPromotionEndToEnd, NothingReachesTheServerBeforeThePrivacyPolicyIsAccepted) {
  ASSERT_NO_FATAL_FAILURE(Start({}, {{"privacyPopup", {{"acceptAfterSeconds", -1}}},
                                     {"advertisingIdentifier", {{"tracking", "on"}}}}));
  RunUntil([] { return false; }, 3);
  EXPECT_TRUE(Requests("/").empty()) << Requests("/").size() << " requests, the first "
                                     << (Requests("/").empty() ? "" : Requests("/")[0].dump());
  ASSERT_TRUE(cli::PressUiObject(engine(), "PrivacyPopup/Panel/Accept"));
  EXPECT_TRUE(RunUntil([&] { return !Requests("/api/queue").empty(); }))
      << "the queue was never asked for after the privacy policy was accepted";
}

TEST_F(CrossPromotionEndToEnd, SwitchedOffRemotelyTheSquareGoesAndStopsPlaying) {
  ASSERT_NO_FATAL_FAILURE(Start());
  game::EmbeddedSquareAdPlayer* square = nullptr;
  ASSERT_NO_FATAL_FAILURE(WaitForTheSquare(square));
  const std::shared_ptr<Talvane::CrossPromo::EmbeddedSquare> ad = square->currentAd;
  // The remote values are fetched again when the game comes back from the background.
  std::ofstream(dir_.path() / "remote.json") << R"({"CROSS_PROMO_ACTIVE": "FALSE"})";
  engine().SetApplicationPaused(true);
  host_->Run(1);
  engine().SetApplicationPaused(false);
  ASSERT_TRUE(RunUntil([&] { return !square->currentAd; })) << "the square stayed on";
  EXPECT_FALSE(square->rawImage.get()->enabled());
  // The advert on screen is hidden, not only forgotten: its video stops, so no further
  // creation starts and counts an impression.
  EXPECT_TRUE(ad->isDestroyed);
  EXPECT_EQ(ad->videoPlayer(), nullptr);
  // Three clips' length later nothing has come back.
  host_->Run(int64_t{3} * 60);
  EXPECT_FALSE(square->currentAd);
  EXPECT_FALSE(square->rawImage.get()->enabled());
}

}  // namespace
}  // namespace rampline
#endif
