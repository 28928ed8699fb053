/*
 * Gives advert tests one object to build, through which they add a mechanism, deliver settings and
 * step frames. The fakes record calls and hand back preset answers; they raise no events
 * themselves, so the test decides how each advert turns out. The source of cross-promotion adverts
 * and some SDK state are static, so worlds must exist one at a time.
 */
#pragma once
// A small world for the advert mechanisms and providers: an engine on a memory
// store and a fake clock, remote values delivered as a fetch would deliver them, a
// fake provider and a fake cross-promotion service whose adverts the test drives.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "sdk/CrossPromoAds.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/IAdsProvider.h"
#include "sdk/Tovik.h"

namespace rampline::sdk::testing {

// Show and Hide just count. Shown, ShowFailed and Hidden come from the interface, and a test
// raises them to play the advert's part.
class FakeCrossPromoAd final : public ICrossPromoAd {
 public:
  explicit FakeCrossPromoAd(CrossPromoAdUnit unit) : unit_(unit) {}
  CrossPromoAdUnit Unit() const override { return unit_; }
  void Show() override { ++shows; }
  void Hide() override { ++hides; }
  void Destroy() override { destroyed = true; }
  bool GrantReward() const override { return grantReward; }

  int shows = 0, hides = 0;
  bool destroyed = false;
  bool grantReward = false;

 private:
  CrossPromoAdUnit unit_;
};

// Hands out a fresh advert of the asked unit while `available` says so.
class FakeCrossPromoSource final : public ICrossPromoAdSource {
 public:
  bool available = true;
  // Ownership is shared with whoever asked for the advert, so a test can still inspect one that
  // the mechanism has released.
  std::vector<std::shared_ptr<FakeCrossPromoAd>> made;
  std::shared_ptr<ICrossPromoAd> GetAd(CrossPromoAdUnit unit) override {
    if (!available) return nullptr;
    made.push_back(std::make_shared<FakeCrossPromoAd>(unit));
    return made.back();
  }
  FakeCrossPromoAd* Last() { return made.empty() ? nullptr : made.back().get(); }
};

class FakeProvider final : public IAdsProvider {
 public:
  bool interstitialReady = true;
  bool videoAvailable = true;
  std::vector<std::string> calls;
  void Initialize(bool) override { calls.push_back("Initialize"); }
  void SetConsent(bool) override {}
  void StartCachingInterstitial() override { calls.push_back("StartCachingInterstitial"); }
  bool IsInterstitialReady(const std::string&) override { return interstitialReady; }
  void ShowAdWithLocation(const std::string& placement) override { calls.push_back("ShowAdWithLocation " + placement); }
  bool IsVideoAvailable(const std::string&) override { return videoAvailable; }
  bool IsVideoShowed() override { return false; }
  void ShowVideo(const std::string& placement) override { calls.push_back("ShowVideo " + placement); }
  void ShowBanner() override { calls.push_back("ShowBanner"); }
  void HideBanner() override { calls.push_back("HideBanner"); }
  int Count(const std::string& prefix) const {
    int n = 0;
    // Searching from position 0 matches the start of the text alone, and each match adds 1: "Show"
    // counts ShowVideo and ShowBanner but not HideBanner.
    for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

class AdWorld {
 public:
  AdWorld() {
    // Static state left by an earlier engine is cleared before the new engine and its components
    // exist.
    Tovik::ResetForNewEngine();
    FirebaseRemoteConfig::ResetForNewEngine();
    engine::EngineConfig config;
    config.prefs = engine::MakeMemoryPreferenceStore();
    auto clock = std::make_unique<engine::FakeUtcClock>();
    config.utcClock = std::move(clock);
    engine_ = std::make_unique<engine::Engine>(std::move(config));
    remote_ = engine_->CreateObject(FirebaseRemoteConfig::kObjectName)->AddComponent<FirebaseRemoteConfig>();
    CrossPromoAds::SetSource(&crossPromo);
  }
  ~AdWorld() {
    // The source is withdrawn before shutdown because it is a member of this world and its
    // registered address dies with it. The static state is cleared once the engine has stopped.
    CrossPromoAds::SetSource(nullptr);
    engine_->Shutdown();
    Tovik::ResetForNewEngine();
    FirebaseRemoteConfig::ResetForNewEngine();
  }
  engine::Engine& engine() { return *engine_; }
  // A successful fetch with these values (every value as text).
  void Fetch(const nlohmann::json& values) { remote_->ConfigJsonReceiver(values.dump()); }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine_->RunFrame(1.0 / 60.0);
  }
  // Adding 0.5 before the cut rounds to the nearest frame, so a product that lands just under 6
  // still gives 6.
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }
  template <class T>
  T* Add(const char* name) {
    return engine_->CreateObject(name)->AddComponent<T>();
  }

  FakeCrossPromoSource crossPromo;

 private:
  std::unique_ptr<engine::Engine> engine_;
  FirebaseRemoteConfig* remote_ = nullptr;
};

}  // namespace rampline::sdk::testing
