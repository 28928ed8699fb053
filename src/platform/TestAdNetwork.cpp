/*
 * Simulates an ad network on the engine's clock: a request changes flags at once, while its answer
 * goes through Post into a queue that LateFrame drains. A load sets the loaded flag when its
 * answer fires, a show spends that flag and opens the session, and LateFrame runs the countdown
 * and may close the advert. Close posts the closing callbacks and, for rewarded videos, starts the
 * next load. A script per format is asked for outcomes first, and the seeded fill rate decides the
 * loads it leaves open. Interstitials and rewarded videos count as ready only after Init; banners
 * load without it.
 */
#include "platform/TestAdNetwork.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/StandinSettings.h"

namespace rampline::platform {
namespace {

// Goes into the adUnit of impressions; the records and State name a format through ToString
// instead.
const char* AdUnitName(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded_video";
    case AdFormat::Banner: return "banner";
  }
  return "interstitial";
}

// Slot in loads_, outcomeCursor_ and shows_, which have three entries each. The enumerators must
// keep the values 0, 1 and 2 for interstitial, rewarded and banner, because State reads loads_ by
// those numbers.
int Index(AdFormat format) { return static_cast<int>(format); }

// Ids start at 1, so 0 is never the first one given out, and the atomic counter keeps them
// distinct across threads.
uint64_t NextNetworkId() {
  static std::atomic<uint64_t> next{1};
  return next++;
}

}  // namespace

nlohmann::ordered_json AdImpressionData::AllData() const {
  nlohmann::ordered_json data{{"adNetwork", adNetwork},
                              {"adUnit", adUnit},
                              {"instanceName", instanceName},
                              {"placement", placement}};
  // A negative revenue leaves the key out, while 0 is still written as an amount.
  if (revenue >= 0) data["revenue"] = revenue;
  return data;
}

std::unique_ptr<TestAdView> MakeTestAdView(engine::Engine& engine, TestAdNetwork& network);

// random_ is seeded from the member settings_, which is declared before it, because the parameter
// has already been moved from. Changing the seed later through mutableSettings() has no effect on
// the generator.
TestAdNetwork::TestAdNetwork(engine::Engine& engine, TestAdNetworkSettings settings)
    : engine_(engine), id_(NextNetworkId()), settings_(std::move(settings)), random_(settings_.seed) {
  view_ = MakeTestAdView(engine_, *this);
}

TestAdNetwork::~TestAdNetwork() = default;

TestAdNetwork& TestAdNetwork::Of(engine::Engine& engine) {
  if (auto* network = engine.GetSystem<TestAdNetwork>()) return *network;
  // A run without a window closes its adverts by itself unless the settings say otherwise.
  nlohmann::json section = StandinSettings::Section(kRecordName);
  // An explicit autoClose wins even in a headless run, whichever value it has. Section returns a
  // copy, so this default does not reach the shared settings.
  if (!section.contains("autoClose")) section["autoClose"] = StandinSettings::Options().headless;
  return Install(engine, TestAdNetworkSettings::FromJson(section));
}

TestAdNetwork& TestAdNetwork::Install(engine::Engine& engine, TestAdNetworkSettings settings) {
  if (auto* network = engine.GetSystem<TestAdNetwork>()) {
    engine::EngineLog::Warning("TestAdNetwork :: already installed; the new settings are ignored");
    return *network;
  }
  return *engine.AddSystem(std::make_unique<TestAdNetwork>(engine, std::move(settings)));
}

// Null is allowed, since each use of view_ checks it. A view set while an advert is up gets no
// ShowAdvert for it, only the following updates.
void TestAdNetwork::SetView(std::unique_ptr<TestAdView> view) { view_ = std::move(view); }

double TestAdNetwork::Now() const { return engine_.time().unscaledTime(); }

// A negative delay counts as 0. The growing order number separates callbacks with equal due times:
// two posts with delay 0 in one frame fire in the order of the calls.
void TestAdNetwork::Post(double delay, std::string name, std::function<void()> fire) {
  pending_.push_back({Now() + std::max(0.0, delay), nextOrder_++, std::move(name), std::move(fire)});
}

void TestAdNetwork::Record(const char* kind, const std::string& name, nlohmann::json details) {
  // Time is rounded to milliseconds: 12.34567 becomes 12346 / 1000 = 12.346.
  nlohmann::json line = {{"t", std::round(Now() * 1000.0) / 1000.0},
                         {"frame", engine_.time().frameCount()},
                         {"kind", kind},
                         {"name", name}};
  // Without details the argument is null and is skipped. Otherwise its keys join the top level of
  // the line and would replace a standard key of the same name.
  if (details.is_object()) {
    for (auto& [k, v] : details.items()) line[k] = v;
  }
  StandinSettings::Record(kRecordName, line);
}

// The draw lies in [0, 1), so a rate of 1 fills every time and 0 never does. The formats share one
// generator, so a seed repeats its answers only if the loads come in the same order.
bool TestAdNetwork::Fills(AdFormat format) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  return unit(random_) < settings_.For(format).fillRate;
}

// Takes the next scripted outcome only if it suits the question, and otherwise leaves it for the
// other kind of call. With the script LoadFail, Cancel the first load fails, a second load finds
// Cancel and falls back to the fill rate, and the next show takes Cancel. A finished script gives
// none.
std::optional<AdOutcome> TestAdNetwork::NextOutcome(AdFormat format, bool forLoad) {
  const std::vector<AdOutcome>& script = settings_.For(format).outcomes;
  size_t& cursor = outcomeCursor_[Index(format)];
  if (cursor >= script.size()) return std::nullopt;
  const bool isLoadOutcome = script[cursor] == AdOutcome::LoadFail;
  if (isLoadOutcome != forLoad) return std::nullopt;
  return script[cursor++];
}

// With a cap of 2 the shows made at counts 0 and 1 pass and the third is refused. A placement
// without an entry has no cap, and the counts are not reset while the network lives.
bool TestAdNetwork::Capped(AdFormat format, const std::string& placement) const {
  const auto& capping = settings_.For(format).capping;
  auto it = capping.find(placement);
  return it != capping.end() && showCount(format, placement) >= it->second;
}

int TestAdNetwork::showCount(AdFormat format, const std::string& placement) const {
  const auto& shows = shows_[Index(format)];
  auto it = shows.find(placement);
  return it == shows.end() ? 0 : it->second;
}

// --- start-up and privacy ---

void TestAdNetwork::SetClientSideCallbacks(bool enabled) {
  Call("SetClientSideCallbacks", {{"enabled", enabled}});
  clientSideCallbacks_ = enabled;
}

void TestAdNetwork::SetSegment(const std::map<std::string, std::string>& customParameters) {
  Call("SetSegment", {{"parameters", customParameters}});
  segment_ = customParameters;
  Post(0, "SegmentReceived", [this] { SegmentReceived.Raise("test-segment"); });
}

void TestAdNetwork::SetConsent(bool consent) {
  Call("SetConsent", {{"consent", consent}});
  consent_ = consent;
}

void TestAdNetwork::SetMetaData(const std::string& key, const std::string& value) {
  Call("SetMetaData", {{"key", key}, {"value", value}});
  metaData_[key] = value;
}

void TestAdNetwork::Init(const std::string& appKey) {
  Call("Init", {{"appKey", appKey}});
  // A repeated Init is recorded but keeps the first app key and starts no further load.
  if (initialized_) return;
  initialized_ = true;
  appKey_ = appKey;
  // Like a real network: rewarded videos load by themselves once it is up.
  StartRewardedLoad(settings_.rewarded.loadDelay);
  // One flag stands for however many interstitial requests came before Init, so they lead to a
  // single load.
  if (interstitialLoadWaitsForInit_) {
    interstitialLoadWaitsForInit_ = false;
    StartInterstitialLoad();
  }
}

void TestAdNetwork::OnPause(bool paused) {
  Call("OnPause", {{"paused", paused}});
  paused_ = paused;
}

// --- interstitials ---

void TestAdNetwork::LoadInterstitial() {
  Call("LoadInterstitial");
  if (interstitialLoaded_ && initialized_) {
    // Already loaded: answered at once (on the next callback round), as a real network
    // reports the advert it holds, so that the caller's load ends.
    Post(0, "InterstitialReady", [this] {
      // Checked again when the callback fires, because a show may have used up the advert since
      // the request. The callback line is recorded even then.
      if (interstitialLoaded_) InterstitialReady.Raise();
    });
    return;
  }
  // A request during a load adds nothing; the answer of the running load serves both.
  if (interstitialLoading_) return;
  if (!initialized_) {
    // Handled once the network is up.
    interstitialLoadWaitsForInit_ = true;
    return;
  }
  StartInterstitialLoad();
}

void TestAdNetwork::StartInterstitialLoad() {
  interstitialLoading_ = true;
  ++loads_[Index(AdFormat::Interstitial)];
  // Asked with forLoad set, the script can return only LoadFail, so having a value means failure.
  // The result is fixed now, not when the delay ends, and a scripted failure uses up no random
  // draw.
  const bool scriptedFail = NextOutcome(AdFormat::Interstitial, true).has_value();
  const bool fills = !scriptedFail && Fills(AdFormat::Interstitial);
  Post(settings_.interstitial.loadDelay, fills ? "InterstitialReady" : "InterstitialLoadFailed",
       [this, fills] {
         interstitialLoading_ = false;
         // Set before the event is raised, so a handler of InterstitialReady can show the advert
         // at once.
         interstitialLoaded_ = fills;
         if (fills) {
           InterstitialReady.Raise();
         } else {
           InterstitialLoadFailed.Raise("no fill");
         }
       });
}

bool TestAdNetwork::IsInterstitialReady() { return initialized_ && interstitialLoaded_; }

bool TestAdNetwork::IsInterstitialPlacementCapped(const std::string& placement) {
  return Capped(AdFormat::Interstitial, placement);
}

void TestAdNetwork::ShowInterstitial(const std::string& placement) {
  Call("ShowInterstitial", {{"placement", placement}});
  if (session_.active) {
    FailShow(AdFormat::Interstitial, "another advert is on screen");
  } else if (!IsInterstitialReady()) {
    FailShow(AdFormat::Interstitial, "no interstitial loaded");
  } else if (Capped(AdFormat::Interstitial, placement)) {
    FailShow(AdFormat::Interstitial, "placement capped");
  } else {
    // The refusals above keep the loaded advert. From here on it is spent, even if the script
    // makes the show fail, and the caller has to request the next one.
    interstitialLoaded_ = false;
    StartShow(AdFormat::Interstitial, placement);
  }
}

// --- rewarded videos ---

void TestAdNetwork::StartRewardedLoad(double delay) {
  // At most one video is held or being loaded, so Init, Close, FailShow and explicit requests may
  // all call this freely. Unlike LoadInterstitial, a request while a video is available gets no
  // callback.
  if (rewardedLoading_ || rewardedAvailable_) return;
  rewardedLoading_ = true;
  ++loads_[Index(AdFormat::Rewarded)];
  const bool scriptedFail = NextOutcome(AdFormat::Rewarded, true).has_value();
  const bool fills = !scriptedFail && Fills(AdFormat::Rewarded);
  Post(delay, "RewardedAvailabilityChanged", [this, fills] {
    // Must be cleared before the retry below, which would otherwise return at the guard and end
    // the automatic loading.
    rewardedLoading_ = false;
    if (fills) {
      rewardedAvailable_ = true;
      RewardedAvailabilityChanged.Raise(true);
    } else {
      RewardedAvailabilityChanged.Raise(false);
      // A network keeps trying by itself; a little slower after an empty answer.
      StartRewardedLoad(std::max(1.0, settings_.rewarded.loadDelay) * 2.0);
    }
  });
}

void TestAdNetwork::LoadRewardedVideo() {
  Call("LoadRewardedVideo");
  // A request before Init can be dropped because Init starts a rewarded load anyway.
  if (initialized_) StartRewardedLoad(settings_.rewarded.loadDelay);
}

bool TestAdNetwork::IsRewardedVideoAvailable() { return initialized_ && rewardedAvailable_; }

bool TestAdNetwork::IsRewardedVideoPlacementCapped(const std::string& placement) {
  return Capped(AdFormat::Rewarded, placement);
}

std::string TestAdNetwork::PlacementRewardName(const std::string&) {
  return settings_.rewarded.rewardName;
}

void TestAdNetwork::ShowRewardedVideo(const std::string& placement) {
  Call("ShowRewardedVideo", {{"placement", placement}});
  if (session_.active) {
    FailShow(AdFormat::Rewarded, "another advert is on screen");
  } else if (!IsRewardedVideoAvailable()) {
    FailShow(AdFormat::Rewarded, "no video available");
  } else if (Capped(AdFormat::Rewarded, placement)) {
    FailShow(AdFormat::Rewarded, "placement capped");
  } else {
    rewardedAvailable_ = false;
    // Posted ahead of StartShow, so listeners hear that the video is gone before they hear
    // RewardedOpened.
    Post(0, "RewardedAvailabilityChanged", [this] { RewardedAvailabilityChanged.Raise(false); });
    StartShow(AdFormat::Rewarded, placement);
  }
}

// --- one advert on screen ---

void TestAdNetwork::FailShow(AdFormat format, const std::string& reason) {
  if (format == AdFormat::Interstitial) {
    Post(0, "InterstitialShowFailed", [this, reason] { InterstitialShowFailed.Raise(reason); });
  } else {
    Post(0, "RewardedShowFailed", [this, reason] { RewardedShowFailed.Raise(reason); });
    // Has no effect if a video is still held, as after a capped placement; it replaces one lost to
    // a scripted show failure.
    StartRewardedLoad(settings_.rewarded.loadDelay);
  }
}

void TestAdNetwork::StartShow(AdFormat format, const std::string& placement) {
  const AdOutcome outcome = NextOutcome(format, false).value_or(AdOutcome::Complete);
  // Leaves before the show is counted, so a scripted failure does not use up the placement's cap.
  if (outcome == AdOutcome::ShowFail) {
    FailShow(format, "scripted show failure");
    return;
  }
  ++shows_[Index(format)][placement];
  const AdFormatSettings& s = settings_.For(format);
  session_ = Session{};
  session_.active = true;
  session_.format = format;
  session_.placement = placement;
  session_.startedAt = Now();
  if (outcome == AdOutcome::Cancel) {
    // A negative cancelAfter means halfway: a 30 second advert closes 15 seconds after it starts.
    // Other outcomes leave closeAt negative, which LateFrame reads as no scripted cancel.
    session_.closeAt = Now() + (s.cancelAfter >= 0 ? s.cancelAfter : s.duration / 2.0);
  }
  if (view_) view_->ShowAdvert(format, placement);
  AdImpressionData impression{kNetworkName, AdUnitName(format), std::string("test-") + ToString(format),
                              placement, s.revenue};
  if (format == AdFormat::Interstitial) {
    Post(0, "InterstitialOpened", [this] { InterstitialOpened.Raise(); });
    Post(0, "InterstitialShowSucceeded", [this] { InterstitialShowSucceeded.Raise(); });
  } else {
    Post(0, "RewardedOpened", [this] { RewardedOpened.Raise(); });
    Post(0, "RewardedStarted", [this] { RewardedStarted.Raise(); });
  }
  Post(0, "ImpressionData", [this, impression] { ImpressionData.Raise(impression); });
}

// Runs once per session, guarded by countdownEnded. Only a rewarded video earns anything; its
// reward is posted here, or by Close when rewardAfterClose is set.
void TestAdNetwork::EndCountdown() {
  session_.countdownEnded = true;
  if (session_.format != AdFormat::Rewarded) return;
  session_.rewardEarned = true;
  Post(0, "RewardedEnded", [this] { RewardedEnded.Raise(); });
  if (!settings_.rewarded.rewardAfterClose) {
    // Copied because Close may reset session_ before the callback fires, even within the same
    // frame.
    const std::string placement = session_.placement;
    Post(0, "RewardedRewarded", [this, placement] { RewardedRewarded.Raise(placement); });
  }
}

void TestAdNetwork::Close(bool byPlayer) {
  if (!session_.active) return;
  // The session is copied and cleared first, so a second Close returns at the guard and onScreen()
  // is already false when the closing callbacks run.
  const Session ended = session_;
  session_ = Session{};
  Record("event", byPlayer ? "CloseByPlayer" : "CloseByItself",
         {{"format", ToString(ended.format)}, {"rewardEarned", ended.rewardEarned}});
  if (view_) view_->HideAdvert();
  const AdFormatSettings& s = settings_.For(ended.format);
  // With secondClose the closed event is raised twice for one advert, though the view is hidden
  // once.
  const int closes = s.secondClose ? 2 : 1;
  for (int i = 0; i < closes; ++i) {
    if (ended.format == AdFormat::Interstitial) {
      Post(0, "InterstitialClosed", [this] { InterstitialClosed.Raise(); });
    } else {
      Post(0, "RewardedClosed", [this] { RewardedClosed.Raise(); });
    }
  }
  if (ended.format == AdFormat::Rewarded) {
    // An advert closed before its countdown ended pays nothing. Even with a rewardDelay of 0 the
    // reward follows the closed events, as it is queued after them.
    if (ended.rewardEarned && s.rewardAfterClose) {
      const std::string placement = ended.placement;
      Post(s.rewardDelay, "RewardedRewarded", [this, placement] { RewardedRewarded.Raise(placement); });
    }
    StartRewardedLoad(settings_.rewarded.loadDelay);
  }
}

// Works at any moment of an advert, and closing early forfeits the reward. The press is recorded
// even with nothing on screen.
void TestAdNetwork::PressClose() {
  Record("input", "PressClose");
  Close(true);
}

void TestAdNetwork::PressClick() {
  Record("input", "PressClick");
  if (!session_.active) return;
  if (session_.format == AdFormat::Interstitial) {
    Post(0, "InterstitialClicked", [this] { InterstitialClicked.Raise(); });
  } else {
    Post(0, "RewardedClicked", [this] { RewardedClicked.Raise(); });
  }
}

// --- banners ---

void TestAdNetwork::PressBannerClick() {
  Record("input", "PressBannerClick");
  if (bannerVisible_) Post(0, "BannerClicked", [this] { BannerClicked.Raise(); });
}

void TestAdNetwork::LoadBanner(BannerSize size, BannerPosition position) {
  // Only the adaptive size at the bottom exists; the view lays the banner out so.
  Call("LoadBanner", {{"size", size == BannerSize::Smart ? "smart" : "?"},
                      {"position", position == BannerPosition::Bottom ? "bottom" : "?"}});
  // Stored before the check for a running load, so it reflects the latest request even if that
  // request starts nothing.
  lastBannerRequest_ = std::make_pair(size, position);
  if (bannerLoading_) return;
  bannerLoading_ = true;
  ++loads_[Index(AdFormat::Banner)];
  const bool scriptedFail = NextOutcome(AdFormat::Banner, true).has_value();
  const bool fills = !scriptedFail && Fills(AdFormat::Banner);
  Post(settings_.banner.loadDelay, fills ? "BannerLoaded" : "BannerLoadFailed", [this, fills] {
    bannerLoading_ = false;
    bannerLoaded_ = fills;
    if (fills) {
      BannerLoaded.Raise();
    } else {
      BannerLoadFailed.Raise("no fill");
    }
  });
}

void TestAdNetwork::DisplayBanner() {
  Call("DisplayBanner");
  // A call before BannerLoaded is not remembered; the caller has to display the banner again once
  // it is loaded.
  if (!bannerLoaded_ || bannerVisible_) return;
  bannerVisible_ = true;
  bannerShownAt_ = Now();
  // Scripted clicks start over with each display, timed from bannerShownAt_.
  bannerClickCursor_ = 0;
  ++shows_[Index(AdFormat::Banner)]["banner"];
  if (view_) view_->ShowBanner(std::string("Test banner - ") + kNetworkName);
  AdImpressionData impression{kNetworkName, AdUnitName(AdFormat::Banner), "test-banner", "banner",
                              settings_.banner.revenue};
  Post(0, "ImpressionData", [this, impression] { ImpressionData.Raise(impression); });
}

// Keeps the banner loaded, so DisplayBanner can bring it back without a load, counting a new show
// and impression. After DestroyBanner a new load is needed.
void TestAdNetwork::HideBanner() {
  Call("HideBanner");
  if (!bannerVisible_) return;
  bannerVisible_ = false;
  if (view_) view_->HideBanner();
}

void TestAdNetwork::DestroyBanner() {
  Call("DestroyBanner");
  bannerLoaded_ = false;
  if (bannerVisible_ && view_) view_->HideBanner();
  bannerVisible_ = false;
}

// --- the main loop ---

void TestAdNetwork::LateFrame(engine::Engine&) {
  const double now = Now();
  if (session_.active) {
    const double duration = settings_.For(session_.format).duration;
    const double elapsed = now - session_.startedAt;
    const bool scriptedCancel = session_.closeAt >= 0;
    // A scripted cancel never earns its reward, however late it closes.
    if (!scriptedCancel && !session_.countdownEnded && elapsed >= duration) EndCountdown();
    // Held at 0 because an advert without autoClose stays up after its countdown until the player
    // closes it.
    if (view_) view_->UpdateAdvert(std::max(0.0, duration - elapsed), session_.rewardEarned);
    // A scripted cancel closes at its time whatever autoClose says; otherwise both the ended
    // countdown and autoClose are needed.
    if (scriptedCancel ? now >= session_.closeAt : session_.countdownEnded && settings_.autoClose) {
      Close(false);
    }
  }
  if (bannerVisible_) {
    const auto& clicks = settings_.banner.clicks;
    // A loop, since one long frame can pass several times: with clicks at 1 and 2, a frame at 2.5
    // posts both. Times are taken in list order, so they should ascend.
    while (bannerClickCursor_ < clicks.size() && now - bannerShownAt_ >= clicks[bannerClickCursor_]) {
      ++bannerClickCursor_;
      Post(0, "BannerClicked", [this] { BannerClicked.Raise(); });
    }
  }
  // Raise what is due, in the order it was posted. Callbacks that post more leave
  // them for a later frame, so a reaction never runs inside its own cause.
  std::vector<Pending> due;
  std::vector<Pending> later;
  for (Pending& p : pending_) (p.due <= now ? due : later).push_back(std::move(p));
  // Replaced before anything fires, because a callback may call Post and add to pending_ while
  // this drain is still running.
  pending_ = std::move(later);
  // Due time comes before posting order: after a long frame, a callback due at 0.7 fires before
  // one due at 2.0 that was posted earlier.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Pending& p : due) {
    // Written before the callback runs, so the calls its handlers make follow it in the record.
    Record("callback", p.name);
    p.fire();
  }
}

// Callbacks still waiting are dropped without being raised.
void TestAdNetwork::Shutdown(engine::Engine&) {
  pending_.clear();
  view_.reset();
}

nlohmann::json TestAdNetwork::State() const {
  nlohmann::json shows = nlohmann::json::object();
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
    shows[ToString(f)] = shows_[Index(f)];
  }
  nlohmann::json capped = nlohmann::json::object();
  // Banners are left out because DisplayBanner checks no cap. The list names only placements whose
  // cap is already reached.
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [placement, cap] : settings_.For(f).capping) {
      if (Capped(f, placement)) list.push_back(placement);
    }
    capped[ToString(f)] = std::move(list);
  }
  // onScreen is null when no advert is up, and the placement is then empty because Close resets
  // the session.
  return {{"initialized", initialized_},
          {"consent", consent_},
          {"metaData", metaData_},
          {"interstitialLoaded", interstitialLoaded_},
          {"interstitialLoading", interstitialLoading_},
          {"rewardedAvailable", rewardedAvailable_},
          {"bannerLoaded", bannerLoaded_},
          {"bannerVisible", bannerVisible_},
          {"onScreen", session_.active ? nlohmann::json(ToString(session_.format)) : nlohmann::json()},
          {"onScreenPlacement", session_.placement},
          {"loads",
           {{"interstitial", loads_[0]}, {"rewarded", loads_[1]}, {"banner", loads_[2]}}},
          {"shows", std::move(shows)},
          {"capped", std::move(capped)},
          {"pendingCallbacks", pending_.size()}};
}

}  // namespace rampline::platform
