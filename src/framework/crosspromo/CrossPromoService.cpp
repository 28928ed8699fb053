/*
 * Runs cross promotion for the four ad units. Initialization reads the configuration, creates the
 * waterfall source and the targets, gives the controllers their context, and starts the source
 * once privacy consent allows it. After that, availability and advert requests go to the unit's
 * controller, while impressions and clicks are offered to the targets in priority order.
 * Replacement controllers, targets or a downloader have to be set before initialization, which is
 * when they are wired together.
 */
#include "framework/crosspromo/CrossPromoService.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/LocalAdFilter.h"
#include "framework/crosspromo/WebViewAds.h"

namespace Talvane::CrossPromo {
namespace {

// Offers an event to targets in order until one handles it. Each step may answer later;
// the run keeps its own copy of the list, so a service stop does not cut it short.
template <class Target>
struct TargetRun : std::enable_shared_from_this<TargetRun<Target>> {
  using Invoke = std::function<void(Target&, TargetDone)>;
  std::vector<std::shared_ptr<Target>> targets;
  Invoke invoke;
  std::string errorText;      // "[cp] Error when processing impression.\n{0}"
  std::string notFoundText;   // "[cp] Could not find suitable target for impression!"
  std::string unexpectedText; // "[cp] Unexpected error while processing impression.\n {0}."
  std::function<void(bool)> done;
  // Moved on before the target is called, so a run resumed by a late answer continues with the
  // following target.
  std::size_t index = 0;

  // Suppose A answers false at once, B answers false later and C answers true. A's answer is
  // stored and the loop goes on; B leaves the step Waiting and Next returns; B's answer then
  // reaches Finish, which calls Next again at index 2, and C ends the run with true.
  void Next() {
    try {
      while (index < targets.size()) {
        auto target = targets[index++];
        if (!target) continue;
        // While a target is waiting, its callback may be the only owner of the run. This requires
        // the run to be created through a shared pointer.
        auto self = this->shared_from_this();
        // A step belongs to one call of one target, so a late answer is judged by its own phase
        // and not by that of a later target. The phase has no lock: answers are expected on the
        // thread that drives the run.
        auto step = std::make_shared<Step>();
        try {
          invoke(*target, [self, step](TargetAnswer answer) {
            // Answered inside the call: the loop goes on without recursing.
            if (step->phase == Phase::Running) {
              step->phase = Phase::AnsweredAtOnce;
              step->answer = answer;
              return;
            }
            self->Finish(answer);
          });
        } catch (const std::exception& failure) {
          // A target that throws counts as not having handled the event, and the next one is
          // tried.
          Log::WarningFormat(FilteredLogger::FormatString(errorText), failure.what());
          continue;
        }
        if (step->phase == Phase::Running) {
          step->phase = Phase::Waiting;  // the target answers later
          return;
        }
        // An answer can be final without being handled, as with a refused click destination; the
        // run then ends with false and later targets are not asked.
        if (step->answer.handled || step->answer.final) {
          End(step->answer.handled);
          return;
        }
      }
      // Reached when the list is exhausted, which includes an empty list.
      Log::Warning(notFoundText);
      End(false);
    } catch (const std::exception& failure) {
      Log::ErrorFormat(FilteredLogger::FormatString(unexpectedText), failure.what());
      End(false);
    }
  }

  void Finish(TargetAnswer answer) {
    if (answer.handled || answer.final) {
      End(answer.handled);
    } else {
      Next();
    }
  }

  void End(bool handled) {
    if (ended) return;
    // Set before `done` is called: if `done` throws inside Next, the outer handler calls End
    // again, and that second call must not report twice.
    ended = true;
    if (done) done(handled);
  }

  enum class Phase { Running, AnsweredAtOnce, Waiting };
  struct Step {
    Phase phase = Phase::Running;
    TargetAnswer answer{false};
  };
  bool ended = false;
};

// Statics inside functions are built on first use, so the override can be set at any point of
// startup.
std::mutex& OverrideMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& WaterfallsSourceOverride() {
  static std::string name;
  return name;
}

}  // namespace

// Read during OnInitialize, where a non-empty name replaces the configured one. Setting it later
// does not affect a service already running.
void SetWaterfallsSourceOverride(std::string typeName) {
  std::lock_guard lock(OverrideMutex());
  WaterfallsSourceOverride() = std::move(typeName);
}

CrossPromoService::CrossPromoService() : downloads_(std::make_shared<AssetsDownloadManager>()) {
  // The AdUnit value doubles as the index into controllers_, here and in Controller.
  for (int unit = 0; unit < 4; ++unit) {
    controllers_[static_cast<std::size_t>(unit)] =
        CreateDefaultAdUnitController(static_cast<AdUnit>(unit));
  }
  adFilter_ = std::make_shared<LocalAdFilter>();
}

CrossPromoService::~CrossPromoService() = default;

// An unknown unit is ignored. The controller receives its context and its Initialize call only
// from OnInitialize, so one set later gets neither from the service.
void CrossPromoService::SetAdUnitController(AdUnit unit,
                                            std::shared_ptr<AdUnitControllerBase> controller) {
  if (!IsKnownAdUnit(unit)) return;
  Controller(unit) = std::move(controller);
}

// Once called, even with empty lists, CreateTargets no longer looks for registered target types.
void CrossPromoService::SetTargets(std::vector<std::shared_ptr<IImpressionTarget>> impressions,
                                   std::vector<std::shared_ptr<IClickTarget>> clicks) {
  impressionTargets_ = std::move(impressions);
  clickTargets_ = std::move(clicks);
  targetsGiven_ = true;
}

void CrossPromoService::SetDownloader(AssetsDownloadManager::Downloader downloader) {
  // Replaces the whole manager, not just its downloader. The controllers are handed the manager in
  // OnInitialize, so a later call would leave them with the previous one.
  downloads_ = std::make_shared<AssetsDownloadManager>(std::move(downloader));
}

// Does no range check; callers test IsKnownAdUnit first. The reference lets SetAdUnitController
// assign through it.
std::shared_ptr<AdUnitControllerBase>& CrossPromoService::Controller(AdUnit unit) {
  return controllers_[static_cast<std::size_t>(unit)];
}

bool CrossPromoService::OnInitialize() {
  std::shared_ptr<Config> config = config_ ? config_ : Core::Config();
  // Without any configuration a default node is used, so the code below can rely on configNode_
  // being set.
  configNode_ =
      config ? config->GetNode<CrossPromoConfigNode>() : std::make_shared<CrossPromoConfigNode>();
  downloads_->SetMaximumActiveDownloads(configNode_->maximumConcurrentDownloads);
  {
    std::lock_guard lock(OverrideMutex());
    if (!WaterfallsSourceOverride().empty()) {
      configNode_->waterfallsSource = WaterfallsSourceOverride();
    }
  }

  if (configNode_->waterfallsSource.empty()) {
    Log::Error("Could not initialize Cross Promo service. The waterfall source is not set!");
    return false;
  }
  const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(configNode_->waterfallsSource);
  // A name that is not found and a type that cannot be created as a source both end up null here
  // and share the error below.
  waterfallsSource_ = type ? type->CreateAs<IWaterfallsSource>() : nullptr;
  if (!waterfallsSource_) {
    Log::Error(
        "Could not initialize Cross Promo service. The waterfall source instance type is not "
        "assignable to IWaterfallsSource!");
    return false;
  }
  // Set only once a source exists: after an earlier failure, OnDeinitialize skips the targets and
  // controllers that were not set up. It must also precede the consent subscription, whose handler
  // does nothing while this is false.
  isInitialized_ = true;

  CreateTargets();
  if (adFilter_) adFilter_->Initialize();
  for (int unit = 0; unit < 4; ++unit) {
    auto& controller = controllers_[static_cast<std::size_t>(unit)];
    if (!controller) continue;
    // The service is passed as a weak pointer, since it owns the controllers and a strong one
    // would form a cycle.
    controller->SetContext({downloads_, adFilter_,
                            GetAdUnitConfiguration(static_cast<AdUnit>(unit)).adsDownloadedInAdvance,
                            weak_from_this()});
    controller->Initialize();
  }
  // Comes last because the source can look up controllers as soon as it starts, and their queues
  // need the download manager and filter from the context.
  StartWaterfallsWhenPrivacyAllows();
  return true;
}

void CrossPromoService::StartWaterfallsWhenPrivacyAllows() {
  std::shared_ptr<IAdConsentSource> consent = GetAdConsentSource();
  auto start = [this] {
    waterfallsSource_->Initialize([this](AdUnit unit) { return GetAdUnitController(unit); });
  };
  // With no consent source there is nothing to wait for, and the source starts at once.
  if (!consent ||
      consent->GetConsentStatus(AdConsentType::PrivacyPolicy) == AdConsentStatus::Granted) {
    start();
    return;
  }
  Log::Info("[CP] Waiting for the privacy policy consent before querying for ads");
  privacyConsent_ = consent;
  std::weak_ptr<CrossPromoService> weak = weak_from_this();
  // Any change is a reason to look again: the answer may come under a combined consent type.
  privacyToken_ = consent->ConsentChanged.Subscribe([this, weak, start](AdConsentType,
                                                                        AdConsentStatus) {
    // The weak pointer is tested first, because the members after it may be read only while the
    // service exists.
    if (weak.expired() || !privacyConsent_ || !isInitialized_) return;
    if (privacyConsent_->GetConsentStatus(AdConsentType::PrivacyPolicy) !=
        AdConsentStatus::Granted) {
      return;
    }
    // Unsubscribing before the start ensures that further consent changes do not start the source
    // a second time.
    StopWaitingForPrivacy();
    start();
  });
}

// Used both when consent arrives and on shutdown, and harmless when nothing is subscribed: token 0
// stands for no subscription.
void CrossPromoService::StopWaitingForPrivacy() {
  if (privacyConsent_ && privacyToken_ != 0) privacyConsent_->ConsentChanged.Unsubscribe(privacyToken_);
  privacyConsent_.reset();
  privacyToken_ = 0;
}

void CrossPromoService::CreateTargets() {
  if (!targetsGiven_) {
    impressionTargets_.clear();
    clickTargets_.clear();
    for (const TypeInfo* type :
         ReflectionUtility::GetInheritingTypes(TypeName<IImpressionTarget>())) {
      if (auto target = type->CreateAs<IImpressionTarget>()) impressionTargets_.push_back(target);
    }
    for (const TypeInfo* type : ReflectionUtility::GetInheritingTypes(TypeName<IClickTarget>())) {
      if (auto target = type->CreateAs<IClickTarget>()) clickTargets_.push_back(target);
    }
  }
  // Runs for given and discovered targets alike.
  for (auto& target : impressionTargets_) target->Initialize();
  for (auto& target : clickTargets_) target->Initialize();
  // Higher priority goes first, and the stable sort keeps equal ones in their previous order:
  // priorities 0, 10, 0 become 10, then the first 0, then the second.
  auto byPriority = [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); };
  std::stable_sort(impressionTargets_.begin(), impressionTargets_.end(), byPriority);
  std::stable_sort(clickTargets_.begin(), clickTargets_.end(), byPriority);
}

void CrossPromoService::OnDeinitialize() {
  StopWaitingForPrivacy();
  // The source is stopped before the controllers it can reach are shut down.
  if (waterfallsSource_) waterfallsSource_->Deinitialize();
  if (!isInitialized_) return;
  for (auto& target : impressionTargets_) target->Deinitialize();
  for (auto& target : clickTargets_) target->Deinitialize();
  impressionTargets_.clear();
  clickTargets_.clear();
  for (auto& controller : controllers_) {
    if (controller) controller->Deinitialize();
  }
  if (adFilter_) adFilter_->Deinitialize();
  downloads_->StopAllDownloads();
  // From here GetAdUnitConfiguration answers with its built-in defaults.
  configNode_.reset();
  isInitialized_ = false;
}

namespace {

// The class's readable name for the failure text ("Talvane::CrossPromo::IAd", not "N7...").
std::string ReadableTypeName(std::type_index type) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer that the caller frees, or null on failure; free
  // accepts null, and the raw name is then used.
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  return name;
}

}  // namespace

// Matches exact types only, so a class derived from Banner counts as unsupported.
std::optional<AdUnit> CrossPromoService::AdUnitOf(std::type_index adType) {
  if (adType == typeid(Banner)) return AdUnit::Banner;
  if (adType == typeid(EmbeddedSquare)) return AdUnit::EmbeddedSquare;
  if (adType == typeid(Interstitial)) return AdUnit::Interstitial;
  if (adType == typeid(Rewarded)) return AdUnit::Rewarded;
  Exceptions::Throw(ArgumentException("Unsupported ad type: " + ReadableTypeName(adType)));
  return std::nullopt;
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit) {
  if (!IsKnownAdUnit(adUnit)) {
    Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
    return false;
  }
  return IsAdAvailable(adUnit, GetAdUnitConfiguration(adUnit).defaultPlacementIdentifier);
}

bool CrossPromoService::IsAdAvailable(AdUnit adUnit, const std::string& placement) {
  auto controller = GetAdUnitController(adUnit);
  // A unit without a controller has no advert available.
  return controller && controller->IsAdAvailableForPlacement(placement);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit) {
  if (!IsKnownAdUnit(adUnit)) {
    Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
    return nullptr;
  }
  return GetAd(adUnit, GetAdUnitConfiguration(adUnit).defaultPlacementIdentifier);
}

std::shared_ptr<IAd> CrossPromoService::GetAd(AdUnit adUnit, const std::string& placement) {
  auto controller = GetAdUnitController(adUnit);
  // Null when the unit has no controller, and also when the controller has nothing to offer.
  return controller ? controller->GetAdForPlacement(placement) : nullptr;
}

bool CrossPromoService::CanShowAd(const AdFilterArgs& args) {
  // Without a filter no advert may be shown.
  return adFilter_ && adFilter_->CanShowAd(args);
}

// The placement's queue advances first, whether or not a target later reports the impression. If
// advancing throws, the impression is not offered to the targets. No `done` is set, so a failure
// shows up only in the log.
void CrossPromoService::ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info) {
  try {
    if (auto controller = GetAdUnitController(adUnit)) {
      controller->AdvanceQueue(info.placementIdentifier);
    }
  } catch (const std::exception& failure) {
    Log::ErrorFormat("[cp] Unexpected error while processing impression.\n {0}.", failure.what());
    return;
  }
  auto run = std::make_shared<TargetRun<IImpressionTarget>>();
  run->targets = impressionTargets_;
  // The info is copied into the callback because targets may be called after this method has
  // returned.
  run->invoke = [adUnit, info](IImpressionTarget& target, TargetDone done) {
    target.ExecuteImpression(adUnit, info, std::move(done));
  };
  run->errorText = "[cp] Error when processing impression.\n{0}";
  run->notFoundText = "[cp] Could not find suitable target for impression!";
  run->unexpectedText = "[cp] Unexpected error while processing impression.\n {0}.";
  run->Next();
}

// Clicks do not move the queue. `done` gets true when a target handled the click, and false when
// none did or one gave a final refusal.
void CrossPromoService::ExecuteClickAsync(AdUnit adUnit, const DisplayedAdInfo& info,
                                          std::function<void(bool handled)> done) {
  auto run = std::make_shared<TargetRun<IClickTarget>>();
  run->targets = clickTargets_;
  run->invoke = [adUnit, info](IClickTarget& target, TargetDone targetDone) {
    target.ExecuteClick(adUnit, info, std::move(targetDone));
  };
  run->errorText = "[cp] Error when processing click.\n{0}";
  run->notFoundText = "[cp] Could not find suitable target for invoking click!";
  run->unexpectedText = "[cp] Unexpected error while processing click.\n {0}.";
  run->done = std::move(done);
  run->Next();
}

std::shared_ptr<IAdUnitController> CrossPromoService::GetAdUnitController(AdUnit adUnit) {
  if (!IsKnownAdUnit(adUnit)) {
    Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
    return nullptr;
  }
  // May be null if SetAdUnitController was given a null controller, so callers check the result.
  return Controller(adUnit);
}

const AdUnitConfiguration& CrossPromoService::GetAdUnitConfiguration(AdUnit adUnit) {
  // Static because a reference is returned: the defaults must outlive the call. A reference into
  // configNode_ is valid only as long as that node exists.
  static const CrossPromoConfigNode defaults;
  const CrossPromoConfigNode& node = configNode_ ? *configNode_ : defaults;
  switch (adUnit) {
    case AdUnit::EmbeddedSquare: return node.embeddedSquareConfiguration;
    case AdUnit::Banner: return node.bannerConfiguration;
    case AdUnit::Interstitial: return node.interstitialConfiguration;
    case AdUnit::Rewarded: return node.rewardedConfiguration;
  }
  Exceptions::Throw(ArgumentOutOfRangeException("adUnit", "Unknown ad unit."));
  return defaults.bannerConfiguration;
}

}  // namespace Talvane::CrossPromo
