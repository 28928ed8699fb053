// The mediation provider's rewarded videos: the reward and close callbacks joined
// into success or cancel after a one-second real-time grace, and the two stored
// counters behind the user's cancel rate.
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "platform/AdMediationSdk.h"
#include "sdk/IronSourceProvider.h"

namespace rampline::sdk {
namespace {

constexpr float kRewardGraceSeconds = 1.f;

engine::Routine AtEndOfFrame(std::function<void()> then) {
  co_await engine::EndOfFrame{};
  then();
}

engine::Routine AfterRealSeconds(float seconds, std::function<void()> then) {
  co_await engine::WaitRealSeconds{seconds};
  then();
}

}  // namespace

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
  // A loaded video still counts as unavailable while its placement is capped.
  return Sdk().IsRewardedVideoAvailable() && !Sdk().IsRewardedVideoPlacementCapped(placement);
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
  engine::EngineLog::Info("IronSourceProvider :: ShowVideoForCoin :: " + placement);
  lastRewardedPlacement = placement;
  if (IsVideoAvailable(placement)) {
    // The flag, the fresh reward and the counter are set before the SDK call, so a callback raised
    // from inside it finds the state of this video and not of the previous one.
    isVideoShowed = true;
    GetVideoRequestEvent.Raise();
    wasRewarded = false;
    showingReward_ = std::make_shared<bool>(false);
    AddToCounter(kShowedVideoKey, 1);
    Sdk().ShowRewardedVideo(placement);
    engine::EngineLog::Info("IronSourceProvider :: showRewardedVideo OK");
  } else {
    engine::EngineLog::Info("IronSourceProvider :: showRewardedVideo FAIL");
    // Put off so that the failure never arrives inside the caller's ShowVideo. The placement is
    // read when the routine runs, so a later ShowVideo in the same frame changes what is reported.
    StartRoutine(AtEndOfFrame([this] { VideoFailEvent.Raise(lastRewardedPlacement); }));
  }
}

void IronSourceProvider::OnRewardedOpened() {
  engine::EngineLog::Info("IronSourceProvider :: RewardedVideoAdOpenedEvent");
  VideoDisplayEvent.Raise(lastRewardedPlacement);
}

void IronSourceProvider::OnRewardedRewarded(const std::string& placement) {
  engine::EngineLog::Info("IronSourceProvider :: RewardedVideoAdRewardedEvent :: " +
                          Sdk().PlacementRewardName(placement));
  // Kept besides the per-video reward as the fallback for a close that finds no showingReward_.
  wasRewarded = true;
  // A reward after the close belongs to the video closed last.
  const std::shared_ptr<bool>& reward = isVideoShowed ? showingReward_ : closedReward_;
  if (reward) *reward = true;
}

void IronSourceProvider::OnRewardedClosed() {
  engine::EngineLog::Info("IronSourceProvider :: RewardedVideoAdClosedEvent");
  isVideoShowed = false;
  // The reward moves from showing to closed, which is where OnRewardedRewarded writes once
  // isVideoShowed is false. The routine below holds its own reference, so a later close that
  // replaces closedReward_ leaves this outcome alone. For example, a reward 0.4 seconds after the
  // close sets this flag, and at 1 second success is raised; with no reward by then, the canceled
  // counter grows by one.
  closedReward_ = showingReward_ ? showingReward_ : std::make_shared<bool>(wasRewarded);
  showingReward_.reset();
  // The reward may come after the close: it still counts within the grace period.
  StartRoutine(AfterRealSeconds(kRewardGraceSeconds, [this, reward = closedReward_] {
    if (*reward) {
      VideoSuccessEvent.Raise();
    } else {
      AddToCounter(kCanceledVideoKey, 1);
      VideoCaneceledEvent.Raise();
    }
  }));
}

void IronSourceProvider::OnRewardedShowFailed() {
  engine::EngineLog::Info("IronSourceProvider :: VideoFailEvent");
  isVideoShowed = false;
  StartRoutine(AtEndOfFrame([this] { VideoFailEvent.Raise(lastRewardedPlacement); }));
  // Takes back the one ShowVideo added, so a video that failed to show does not count: 5 becomes
  // 6, then 5 again.
  AddToCounter(kShowedVideoKey, -1);
}

void IronSourceProvider::OnRewardedAvailabilityChanged(bool available) {
  engine::EngineLog::Info(std::string("IronSourceProvider :: VideoAvailabilityChangedEvent :: ") +
                          (available ? "True" : "False"));
  if (available) {
    VideoCachedSuccessfulEvent.Raise();
  } else {
    VideoCachedFailEvent.Raise();
  }
}

}  // namespace rampline::sdk
