/*
 * Decides when adverts may show, mutes the game around them and keeps the pacing and rate-us
 * counters in the preference store. Calls to the SDK go out through a facade, while results come
 * back through static SDK events that Initialize subscribes to before it starts the SDK. An
 * interstitial request passes the block check, the stored counter, a one-time skip and the pacing
 * rules in that order, and the close event then restarts the pacing. Rewarded videos hold one
 * callback until an end event arrives, and may restart the pacing or arm the skip. Remote values
 * are read anew at each question, except review mode, which is worked out when a fetch succeeds.
 */
#include "app/TovikWrapper.h"

#include <atomic>
#include <charconv>
#include <cctype>
#include <ctime>
#include <limits>

#include "app/Helpers.h"
#include "app/RemoteParams.h"
#include "app/TovikSaveKeys.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/audio/AudioSystem.h"
#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"
#include "platform/ApplicationInfo.h"
#include "platform/Reachability.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/NumberText.h"
#include "sdk/Tovik.h"

namespace rampline::app {
namespace {

using sdk::Tovik;
using Clock = std::chrono::system_clock;

// .NET-style date-time binary form: ticks of 100 ns since 0001-01-01 in the low 62
// bits, the kind in the top two (01 UTC, 10 local with the ticks kept in UTC).
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFULL;
constexpr uint64_t kLocalKind = 0x8000000000000000ULL;
constexpr uint64_t kKindMask = 0xC000000000000000ULL;

// Needs a current engine, since the pointer is used untested; so do the methods here that read or
// write counters.
engine::PreferenceStore& Prefs() { return engine::Engine::Current()->prefs(); }

// Offset of local time from UTC at `moment`, in seconds.
int64_t LocalOffsetSeconds(Clock::time_point moment) {
  // Both broken-down times are read back by mktime as local time, so their difference is the
  // offset. At UTC+2 and 12:00 UTC the fields say 14:00 and 12:00, which gives 7200.
  const std::time_t t = Clock::to_time_t(moment);
  std::tm local{};
  std::tm utc{};
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);
  // gmtime_r leaves the daylight flag at 0; without the copy mktime would treat the two readings
  // differently in summer and the result would be off by the daylight shift.
  utc.tm_isdst = local.tm_isdst;
  return static_cast<int64_t>(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

// Process-wide rather than a member, because the log subscription it guards is never removed.
std::atomic<bool> exceptionWatchInstalled{false};

// The default facade, forwarding to the static SDK classes. Only outgoing calls pass through it: a
// replacement facade does not change which events Initialize subscribes to.
class SdkFacade final : public ITovikFacade {
 public:
  void StartTovik() override { Tovik::StartTovik(); }
  bool InitializationComplete() override { return Tovik::InitializationComplete(); }
  void ShowInterstitial(const std::string& placement) override { Tovik::ShowInterstitial(placement); }
  void ShowRewarded(const std::string& placement) override { Tovik::ShowRewarded(placement); }
  bool IsRewardedReady(const std::string& placement) override { return Tovik::IsRewardedReady(placement); }
  void ShowBanner() override { Tovik::ShowBanner(); }
  void HideBanner() override { Tovik::HideBanner(); }
  std::string RemoteValue(std::string_view key) override { return sdk::FirebaseRemoteConfig::GetValueForKey(key); }
};

// Stored counters stop at the int maximum instead of wrapping to a negative count, which
// would keep them below every threshold for good.
int SaturatingIncrement(int value) { return value == std::numeric_limits<int>::max() ? value : value + 1; }

// 2200-01-01T00:00:00Z in 100 ns units since the Unix epoch.
constexpr int64_t kLatestStoredTicksSinceEpoch = int64_t{7258118400} * 10'000'000;

}  // namespace

// A null facade selects the real SDK; passing another one replaces the outgoing calls.
TovikWrapper::TovikWrapper(std::unique_ptr<ITovikFacade> facade)
    : facade_(facade ? std::move(facade) : std::make_unique<SdkFacade>()) {}

// Unsubscribes first, then drops the life mark, so a handler copy that still runs later finds its
// weak pointer expired and does not touch the destroyed wrapper.
TovikWrapper::~TovikWrapper() {
  Deinitialize();
  alive_.reset();
}

// The local mark sets the top bit, so the stored number is negative. The Unix epoch,
// 621355968000000000 ticks, becomes "-8602016068854775808", and DecodeInterstitialTime masks the
// mark off again to get the same moment.
std::string TovikWrapper::EncodeInterstitialTime(Clock::time_point moment) {
  const int64_t utcTicks =
      std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count() / 100 +
      kUnixEpochTicks;
  const uint64_t binary = (static_cast<uint64_t>(utcTicks) & kTicksMask) | kLocalKind;
  return std::to_string(static_cast<int64_t>(binary));
}

std::optional<Clock::time_point> TovikWrapper::DecodeInterstitialTime(std::string_view text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number: trailing characters are refused as well as an overflow, so
  // a damaged value is not half read.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const uint64_t binary = static_cast<uint64_t>(value);
  const int64_t ticks = static_cast<int64_t>(binary & kTicksMask);
  // Only moments from 1970 to 2200 are taken: a stored time outside them cannot be a
  // reading of this device's clock, and the seconds since it must stay representable.
  const int64_t sinceEpoch = ticks - kUnixEpochTicks;  // 100 ns units, no overflow: ticks < 2^62
  // The upper bound also protects the multiplication by 100 below: at most about 7.26e18 ns, under
  // the 64-bit limit of about 9.22e18.
  if (sinceEpoch < 0 || sinceEpoch > kLatestStoredTicksSinceEpoch) return std::nullopt;
  auto moment = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(sinceEpoch * 100)));
  // An unmarked moment is a local wall-clock reading; marked ones keep UTC ticks.
  if ((binary & kKindMask) == 0) moment -= std::chrono::seconds(LocalOffsetSeconds(moment));
  return moment;
}

// Completes even when the SDK does not answer in time, so the boot that awaits it goes on. The
// subscriptions stay, and a late start event still sets tovikInitialized.
engine::Routine TovikWrapper::Initialize() {
  // The handlers hold the mark weakly, so a subscription does not keep it alive; a failed lock
  // means the wrapper is gone and the raw pointer must not be used.
  std::weak_ptr<bool> alive = alive_;
  auto guarded = [alive](void (TovikWrapper::*handler)(), TovikWrapper* self) {
    return [alive, handler, self] {
      if (alive.lock()) (self->*handler)();
    };
  };
  tokens_.initializationStart =
      Tovik::InitializationStartEvent.Subscribe(guarded(&TovikWrapper::OnInitializationStart, this));
  tokens_.videoCancel = Tovik::VideoCancelEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoEnded(VideoResult::Canceled);
  });
  tokens_.videoFail = Tovik::VideoFailEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoEnded(VideoResult::Failed);
  });
  tokens_.videoSuccess = Tovik::VideoSuccessEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoEnded(VideoResult::Finished);
  });
  tokens_.interstitialClose =
      Tovik::InterstitialCloseEvent.Subscribe(guarded(&TovikWrapper::OnInterstitialClose, this));
  tokens_.interstitialFail =
      Tovik::InterstitialFailEvent.Subscribe(guarded(&TovikWrapper::OnInterstitialFail, this));
  tokens_.remoteConfigFetched = sdk::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
      guarded(&TovikWrapper::OnRemoteConfigFetched, this));

  // Started after the subscriptions, so an event raised within this call is not missed.
  facade_->StartTovik();
  // Covers an SDK that finished its start earlier, whose start event will not reach this wrapper;
  // the loop below is then skipped.
  tovikInitialized = tovikInitialized || facade_->InitializationComplete();
  float timeLeft = tovikInitTimeout;
  while (!tovikInitialized) {
    // OnInitializationStart sets the flag during these waits. The time left is counted in nominal
    // delays, not measured, so long frames can stretch the real timeout.
    co_await engine::WaitSeconds{tovikInitCheckDelay};
    timeLeft -= tovikInitCheckDelay;
    if (timeLeft <= 0.f) {
      Talvane::FilteredLogger::Log::Error("Tovik initialization timed out!");
      break;
    }
  }
  // Set after a timeout too: it says that the wait is over, not that the SDK is ready.
  isInitialized = true;
  co_await engine::NextFrame{};
}

// Also runs from the destructor, so it can come twice; the tokens are cleared to keep the second
// pass from handing in old ones.
void TovikWrapper::Deinitialize() {
  Tovik::InitializationStartEvent.Unsubscribe(tokens_.initializationStart);
  Tovik::VideoCancelEvent.Unsubscribe(tokens_.videoCancel);
  Tovik::VideoFailEvent.Unsubscribe(tokens_.videoFail);
  Tovik::VideoSuccessEvent.Unsubscribe(tokens_.videoSuccess);
  Tovik::InterstitialCloseEvent.Unsubscribe(tokens_.interstitialClose);
  Tovik::InterstitialFailEvent.Unsubscribe(tokens_.interstitialFail);
  sdk::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(tokens_.remoteConfigFetched);
  tokens_ = {};
  isInitialized = false;
}

// The flag ends the wait in Initialize. The exception watch begins only here, once the SDK has
// announced its start.
void TovikWrapper::OnInitializationStart() {
  tovikInitialized = true;
  WatchExceptions();
}

void TovikWrapper::WatchExceptions() {
  // One watcher per process: it outlives the wrapper that installed it.
  if (exceptionWatchInstalled.exchange(true)) return;
  // The handler captures nothing of the wrapper, which is why it may outlive it.
  engine::EngineLog::Subscribe([](const engine::LogEntry& entry) {
    // The engine's exception lines: those the exception policy or a failed routine
    // wrote with the exception's text, and the framework's "Exception ..." errors.
    if (entry.level != engine::LogLevel::Error) return;
    if (!entry.exception && !entry.message.starts_with("Exception")) return;
    // Copied because the entry is only borrowed for this call, while the send is passed to the
    // main thread and may run afterwards. The SDK's state is therefore tested inside the task,
    // when it runs.
    std::string trace = entry.message;
    Talvane::Utility::ThreadUtility::ExecuteOnMainThread([trace = std::move(trace)] {
      if (Tovik::States().started && !Tovik::WasDestroyed()) Tovik::CrashlyticsLogMessage(trace);
    });
  });
}

// Review mode is on when the remote version matches this build in its first two parts: "1.4.2"
// against "1.4.7" compares "1.4" with "1.4" and matches. An absent value reads as "0", which means
// off, so a later fetch can also end review mode.
void TovikWrapper::OnRemoteConfigFetched() {
  const std::string r = GetRemoteParameter(RemoteParamKeys::REVIEW_MODE, "0");
  reviewMode = r != "0" && ShortenVersion(r) == ShortenVersion(platform::ApplicationVersion());
}

// Keeps the text before the second dot: "1.4.2" gives "1.4", while "1.4" and "7" come back whole.
std::string TovikWrapper::ShortenVersion(std::string_view version) {
  const size_t first = version.find('.');
  if (first == std::string_view::npos) return std::string(version);
  const size_t second = version.find('.', first + 1);
  if (second == std::string_view::npos) return std::string(version);
  return std::string(version.substr(0, second));
}

std::string TovikWrapper::GetRemoteParameter(std::string_view key, std::string_view defaultValue) {
  std::string value = facade_->RemoteValue(key);
  return value.empty() ? std::string(defaultValue) : value;
}

int TovikWrapper::GetRemoteParameterInt(std::string_view key, int defaultValue) {
  const std::string value = facade_->RemoteValue(key);
  if (value.empty()) return defaultValue;
  // Not a number, or beyond the int range: the default.
  return sdk::TryParseInt(value).value_or(defaultValue);
}

bool TovikWrapper::IsCrossPromoActive() {
  return Helpers::CompareLowercase(GetRemoteParameter(RemoteParamKeys::CROSS_PROMO_ACTIVE, RemoteParamValues::FALSE_VALUE),
                                   RemoteParamValues::TRUE_VALUE);
}

// Does nothing without an engine or an audio system, so an SDK event arriving then does no harm.
// The advert paths pass 0 before showing and 1 afterwards; the earlier volume is not remembered.
void TovikWrapper::SetVolume(float volume) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  if (auto* audio = engine::audio::AudioSystem::Of(*engine)) audio->SetGlobalVolume(volume);
}

// Answers 0 when no moment is stored or it cannot be read, so no waiting time is credited. The
// result can be negative if the clock was set back after the moment was stored.
double TovikWrapper::SecondsSinceLastReset() {
  const std::string stored = Prefs().GetString(TovikSaveKeys::LastInterstitialTime, "");
  if (stored.empty()) return 0.0;
  const std::optional<Clock::time_point> last = DecodeInterstitialTime(stored);
  if (!last) {
    // The pacing may be read often while the bad value stays in the store, so the warning is given
    // once per wrapper.
    if (!malformedTimeLogged_) {
      malformedTimeLogged_ = true;
      engine::EngineLog::Warning("TovikWrapper: \"LastInterstitialTime\" is not a stored moment ('" + stored +
                                 "'); counting no time since the last interstitial");
    }
    return 0.0;
  }
  return std::chrono::duration<double>(engine::Engine::Current()->utc().Now() - *last).count();
}

bool TovikWrapper::InterstitialsBlocked() {
  if (reviewMode) {
    engine::EngineLog::Info("ShowInterstitial: blocked");
    return true;
  }
  // Only an explicit FALSE_VALUE, in either case, blocks. An absent or unknown value leaves
  // interstitials on, unlike the switches that must equal TRUE_VALUE.
  return Helpers::CompareLowercase(GetRemoteParameter(RemoteParamKeys::INTERSTITIALS_ACTIVE, RemoteParamValues::TRUE_VALUE),
                                   RemoteParamValues::FALSE_VALUE);
}

// True means the SDK was asked for an advert, not that one appeared. A blocked request returns
// before the counter is touched, so placements passed in review mode do not count.
bool TovikWrapper::ShowInterstitial(const std::string& placement) {
  if (InterstitialsBlocked()) return false;
  engine::PreferenceStore& prefs = Prefs();
  const InterstitialPacing pacing =
      ReadInterstitialPacing(SaturatingIncrement(prefs.GetInt(TovikSaveKeys::InterstitialPlacementCounter, 0)));
  // Stored before the skip and the pacing are looked at, so refused placements still bring the
  // next advert closer. The counter returns to 0 only in ResetIntIntervals.
  prefs.SetInt(TovikSaveKeys::InterstitialPlacementCounter, pacing.counter);
  prefs.Save();
  // The skip is spent on this placement even if the pacing would have refused it anyway.
  if (skipNextInterstitial) {
    skipNextInterstitial = false;
    return false;
  }
  if (!pacing.Allows()) return false;
  SetVolume(0.f);
  // Marked before the call: a failure the SDK reports within it must clear the mark.
  isShowingAd = true;
  facade_->ShowInterstitial(placement);
  return true;
}

// Bypasses the counter, the one-time skip and the pacing, but still obeys review mode and the
// remote switch. Its close event restarts the pacing like that of a normal interstitial.
void TovikWrapper::ForceInterstitial(const std::string& placement) {
  if (InterstitialsBlocked()) return;
  SetVolume(0.f);
  isShowingAd = true;
  facade_->ShowInterstitial(placement);
}

// Restarts both pacing measures, count and time, together. It is reached from a closed
// interstitial and, depending on a remote switch, from an ended rewarded video, so the first-shown
// mark can be set without an interstitial.
void TovikWrapper::ResetIntIntervals() {
  engine::PreferenceStore& prefs = Prefs();
  prefs.SetInt(TovikSaveKeys::InterstitialPlacementCounter, 0);
  prefs.SetString(TovikSaveKeys::LastInterstitialTime, EncodeInterstitialTime(engine::Engine::Current()->utc().Now()));
  prefs.SetInt(TovikSaveKeys::FirstIntertitialShown, 1);
  prefs.Save();
}

void TovikWrapper::OnInterstitialClose() {
  SetVolume(1.f);
  ResetIntIntervals();
  isShowingAd = false;
}

// Leaves the counter and the stored time alone, unlike a close: a failed advert does not restart
// the pacing, and the next placement may try again.
void TovikWrapper::OnInterstitialFail() {
  SetVolume(1.f);
  isShowingAd = false;
}

void TovikWrapper::ShowVideoAd(const std::string& placement, std::function<void(VideoResult)> callback) {
  SetVolume(0.f);
  // Stored before the SDK is asked, since an end event raised within ShowRewarded would otherwise
  // find no callback.
  if (callback) videoCallback = std::move(callback);
  isShowingAd = true;
  facade_->ShowRewarded(placement);
}

// Shared end of a rewarded video, whether finished, canceled or failed. The callback runs before
// the pacing changes, so an interstitial requested inside it is judged by the old counters.
void TovikWrapper::OnVideoEnded(VideoResult result) {
  SetVolume(1.f);
  // Cleared before the call: a receiver may ask for the next video at once.
  std::function<void(VideoResult)> callback = std::move(videoCallback);
  // A moved-from std::function has an unspecified state, so it is emptied explicitly. Clearing it
  // and the showing mark before the callback keeps what a new video started there sets.
  videoCallback = nullptr;
  isShowingAd = false;
  if (callback) callback(result);
  RVResetIntQueue();
}

void TovikWrapper::RVResetIntQueue() {
  std::string value = GetRemoteParameter(RemoteParamKeys::RV_RESET_INT_QUEUE, RemoteParamValues::TRUE_VALUE);
  for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // With TRUE_VALUE, also the default, the video counts like an interstitial and the pacing starts
  // over; any other value only skips the next placement.
  if (value == RemoteParamValues::TRUE_VALUE) {
    ResetIntIntervals();
  } else {
    skipNextInterstitial = true;
  }
}

bool TovikWrapper::VideoAdReady(AdVariant adVariant) {
  // Asked first, so without a network the answer is no whatever the SDK reports.
  if (platform::InternetReachability() == platform::NetworkReachability::NotReachable) return false;
  // Only the new-car placement has its own remote switch; it is on by default, so a missing value
  // does not hide the offer.
  if (adVariant == AdVariant::NEW_CAR &&
      !Helpers::CompareLowercase(
          GetRemoteParameter(RemoteParamKeys::VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE, RemoteParamValues::TRUE_VALUE),
          RemoteParamValues::TRUE_VALUE)) {
    return false;
  }
  return facade_->IsRewardedReady(ToString(adVariant));
}

bool TovikWrapper::ShowBanner() {
  if (reviewMode) {
    engine::EngineLog::Info("ShowBanner: blocked");
    return false;
  }
  // Banners are off unless the remote value turns them on, the opposite default to interstitials.
  if (!Helpers::CompareLowercase(GetRemoteParameter(RemoteParamKeys::BANNERS_ACTIVE, RemoteParamValues::FALSE_VALUE),
                                 RemoteParamValues::TRUE_VALUE)) {
    return false;
  }
  facade_->ShowBanner();
  return true;
}

// Not gated, so a banner shown before review mode came on can still be taken down.
void TovikWrapper::HideBanner() { facade_->HideBanner(); }

// Not a plain query: each call that passes the first check advances the stored counter, so ask
// once per occasion. With the defaults 8 and 10, the eighth call answers true and restarts the
// count, and after that every tenth one does.
bool TovikWrapper::ShouldShowRateUs() {
  engine::PreferenceStore& prefs = Prefs();
  // A player who has rated, or a popup switched off remotely, leaves the counter as it was.
  if (prefs.GetInt(TovikSaveKeys::AlreadyRated, 0) > 0 ||
      !Helpers::CompareLowercase(GetRemoteParameter(RemoteParamKeys::RATE_US_POPUP_ENABLED, RemoteParamValues::TRUE_VALUE),
                                 RemoteParamValues::TRUE_VALUE)) {
    return false;
  }
  const int n = SaturatingIncrement(prefs.GetInt(TovikSaveKeys::RateUsCounter, 0));
  const bool wasShown = prefs.GetInt(TovikSaveKeys::RateUsWasShown, 0) > 0;
  const bool due = wasShown ? n >= GetRemoteParameterInt(RemoteParamKeys::RATE_US_POPUP_TIME_INTERVAL, 10)
                            : n >= GetRemoteParameterInt(RemoteParamKeys::RATE_US_POPUP_FIRST_SHOW_LEVEL, 8);
  if (due) {
    prefs.SetInt(TovikSaveKeys::RateUsCounter, 0);
    if (!wasShown) prefs.SetInt(TovikSaveKeys::RateUsWasShown, 1);
    // Keeps an interstitial from following the rating offer at the next placement.
    skipNextInterstitial = true;
  } else {
    prefs.SetInt(TovikSaveKeys::RateUsCounter, n);
  }
  prefs.Save();
  return due;
}

// Safe is the default, so the popup version must be set remotely to something else, outside review
// mode, to leave it.
bool TovikWrapper::IsSafeModeActive() {
  if (reviewMode) return true;
  return Helpers::CompareLowercase(GetRemoteParameter(RemoteParamKeys::RATE_US_POPUP_VERSION, RemoteParamValues::SAFE),
                                   RemoteParamValues::SAFE);
}

// Reads a comma-separated list: "3,1,2" gives {3, 1, 2}. One bad piece drops the whole list, so
// "3,x,2" gives an empty order rather than a shortened one.
std::vector<int> TovikWrapper::GetSceneOrder() {
  const std::string text = GetRemoteParameter(RemoteParamKeys::SCENE_ORDER, "");
  std::vector<int> order;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // A trailing comma leaves the start at the end of the text, which substr accepts; the last
    // piece is then empty.
    const std::string_view piece = std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos
                                                                                                    : comma - start);
    const std::optional<int> value = sdk::TryParseInt(piece);
    if (!value) {
      engine::EngineLog::Info("Wooops, exception in level parsing:'" + std::string(piece) +
                              "' is not a whole number");
      return {};
    }
    order.push_back(*value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return order;
}

// On by default; any remote value other than TRUE_VALUE, ignoring case, turns it off.
bool TovikWrapper::ManualBoostEnabled() {
  std::string value = GetRemoteParameter(RemoteParamKeys::MANUAL_BOOST_ENABLED, RemoteParamValues::TRUE_VALUE);
  for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return value == RemoteParamValues::TRUE_VALUE;
}

// Returns the reason the next ShowInterstitial would be refused, or an empty string if it would go
// through. It stores no counter and does not spend the skip, so it can be asked repeatedly. Keep
// its order of checks in step with ShowInterstitial.
std::string TovikWrapper::NextInterstitialBlocker() {
  // The same rules as ShowInterstitial, read for the counter that call would reach.
  if (reviewMode) return "review mode";
  if (Helpers::CompareLowercase(GetRemoteParameter(RemoteParamKeys::INTERSTITIALS_ACTIVE, RemoteParamValues::TRUE_VALUE),
                                RemoteParamValues::FALSE_VALUE)) {
    return "INTERSTITIALS_ACTIVE is FALSE";
  }
  if (skipNextInterstitial) return "the one-time skip after a rate-us offer or a rewarded video";
  const InterstitialPacing pacing =
      ReadInterstitialPacing(SaturatingIncrement(Prefs().GetInt(TovikSaveKeys::InterstitialPlacementCounter, 0)));
  if (pacing.Allows()) return {};
  const bool countOk = pacing.CountOk();
  const bool timeOk = pacing.TimeOk();
  const std::string countRule =
      "placement counter (" + std::to_string(pacing.counter) + " of " + std::to_string(pacing.f) + ")";
  const std::string timeRule = "time since the last reset (" + std::to_string(static_cast<int>(pacing.elapsed)) +
                               " of " + std::to_string(pacing.t) + " s)";
  // Under "and" one failed condition is enough to refuse, so only the failed ones are named: with
  // the count met and the time not, the text holds the time rule alone.
  if (pacing.d == RemoteParamValues::AND) {
    return !countOk ? (timeOk ? countRule : countRule + " and " + timeRule) : timeRule;
  }
  // Under "or" a refusal means that both conditions failed, so both are named.
  if (pacing.d == RemoteParamValues::OR) return countRule + " and " + timeRule;
  return "INTERSTITIAL_AD_INTERVAL_DEPENDENCY is neither \"and\" nor \"or\"";
}

// Gathers what the decision needs in one snapshot, for ShowInterstitial and
// NextInterstitialBlocker alike. The caller passes the counter already advanced for the placement
// being judged; nothing is stored here.
TovikWrapper::InterstitialPacing TovikWrapper::ReadInterstitialPacing(int counter) {
  InterstitialPacing pacing;
  pacing.counter = counter;
  pacing.firstShown = Prefs().GetInt(TovikSaveKeys::FirstIntertitialShown, 0);
  pacing.elapsed = SecondsSinceLastReset();
  pacing.t = GetRemoteParameterInt(RemoteParamKeys::INTERSTITIAL_AD_TIME_INTERVAL, 0);
  pacing.f = GetRemoteParameterInt(RemoteParamKeys::INTERSTITIAL_AD_FREQUENCY_INTERVAL, 0);
  pacing.d = GetRemoteParameter(RemoteParamKeys::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, RemoteParamValues::AND);
  // Lower-cased because Allows compares exactly: a remote "AND" or "Or" must still match.
  for (char& c : pacing.d) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  pacing.p = GetRemoteParameterInt(RemoteParamKeys::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT, 0);
  return pacing;
}

// The first-show rule is sufficient by itself. If the dependency is neither AND nor OR, both other
// rules are false and only the first-show rule can let an advert through.
bool TovikWrapper::InterstitialPacing::Allows() const {
  const bool andRule = d == RemoteParamValues::AND && CountOk() && TimeOk();
  const bool orRule = d == RemoteParamValues::OR && (CountOk() || TimeOk());
  return FirstShowRule() || andRule || orRule;
}

}  // namespace rampline::app
