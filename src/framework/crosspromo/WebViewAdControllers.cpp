/*
 * Hands out web-view adverts by placement and routes the native views' events back to them.
 * GetAdForPlacement registers each new advert under its identifier, and that identifier comes back
 * with every event so that Find can pick the advert again. Banner and interstitial events mostly
 * pass through a named proxy's OnNativeMessage, rewarded ones through a listener, and all end in
 * the unit's static HandleAdEvent. That function works through the static controller pointer,
 * which Initialize sets and Deinitialize clears, so events outside that span are logged and
 * dropped.
 */
#include "framework/crosspromo/WebViewAdControllers.h"

#include "engine/EngineLog.h"
#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane::CrossPromo {

// Takes the next ready element, copies what the advert needs out of it and registers the advert.
// The registry lock is taken only for the last step, after the advert is complete.
template <class Ad>
std::shared_ptr<IAd> WebViewAdController<Ad>::GetAdForPlacement(const std::string& placement) {
  // A web view needs its host page besides the creative.
  AdDataPtr element = NextReadyElement(placement, true);
  // Nothing ready with both assets: the caller gets null and the registry is left untouched.
  if (!element) return nullptr;
  // Shared ownership is required here: WebViewAd::Click uses weak_from_this, which would be empty
  // for an advert not held by a shared_ptr, and Clicked would then never be raised.
  auto ad = std::make_shared<Ad>(context().service);
  ad->localHostAssetUrl = element->localHostAssetUrl();
  ad->localContentAssetUrl = element->localContentAssetUrl();
  ad->currentlyDisplayedAdInfo = DisplayedAdInfoFor(*element, placement);
  std::lock_guard lock(adsMutex_);
  // Adverts destroyed without a native "hidden" or "unloaded" would otherwise stay for the
  // whole run; nothing of theirs is shown any more.
  std::erase_if(ads_, [](const auto& entry) { return entry.second->isDestroyed; });
  // Show passes this same identifier to the native view, so the key has to be the advert's own
  // identifier for later events to find it.
  ads_[ad->identifier] = ad;
  return ad;
}

// The body of GetAdForPlacement is visible only in this source file, so a controller for another
// advert type needs its own instantiation line here or it will not link.
template class WebViewAdController<Banner>;
template class WebViewAdController<Interstitial>;
template class WebViewAdController<Rewarded>;

// Both the banner and the interstitial controller call this from Initialize. The callbacks capture
// nothing and reach the controllers through static state, so they hold no pointer to a controller
// that may be gone.
void ConnectWebViewEvents() {
  rampline::platform::SetWebViewEventSink(
      [](const std::string& proxy, const std::string& operation, const std::string& argument) {
        Utility::NativeProxyUtility::SendMessage(proxy, operation, argument);
      });
  // The banner's hiding has no proxy operation: it comes as an advert event.
  rampline::platform::SetBannerAdAction(
      [](const std::string& adId, const std::string& eventId, const std::string& data) {
        // Goes straight to the handler, without the operation names that BannerCommunication
        // translates.
        BannerController::HandleAdEvent(adId, eventId, data);
      });
}

// ---- Banner ------------------------------------------------------------------------------

void BannerController::Initialize() {
  controller = this;
  GetSupportedBannerSize();
  ConnectWebViewEvents();
  // Null without a running engine: then no native event can reach the controller either.
  if (auto* proxy = Utility::NativeProxyUtility::GetOrAddNativeProxy<BannerCommunication>(
          BannerCommunication::kName)) {
    proxy->controller = this;
  }
}

// The static pointer is cleared first, so an event arriving from here on ends in the error log.
// The proxy's pointer is cleared before the removal, so the proxy never keeps the address of a
// controller that has shut down.
void BannerController::Deinitialize() {
  controller = nullptr;
  if (auto* proxy = Utility::NativeProxyUtility::GetNativeProxy<BannerCommunication>(
          BannerCommunication::kName)) {
    proxy->controller = nullptr;
  }
  Utility::NativeProxyUtility::RemoveNativeProxy<BannerCommunication>(BannerCommunication::kName);
}

// Turns one native banner event into calls on the registered advert. An identifier that is no
// longer registered is passed over silently, unlike in the interstitial and rewarded handlers,
// which log a warning.
void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                     const std::string& data) {
  if (!controller) {
    Log::Error("[CP] Banner event received, but the controller is not set!");
    return;
  }
  // Find returns a shared_ptr and has released the registry lock by then. The advert therefore
  // outlives a removal during the event, and a subscriber may request a new advert without
  // blocking on the non-recursive mutex.
  auto banner = controller->Find(adId);
  if (eventId == "click") {
    if (banner) banner->Click();
  } else if (eventId == "hidden") {
    // Only logged, because Banner::Hide raises Hidden itself right after the platform call;
    // raising it here too would notify subscribers twice.
    Log::Info("[CP] Banner hidden.");
  } else if (eventId == "override") {
    Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
    // The replaced banner is flagged, not removed: Show refuses it from now on, and its entry goes
    // with "unloaded" or when the next banner is made.
    if (banner) banner->isDestroyed = true;
  } else if (eventId == "unloaded") {
    controller->Remove(adId);
  } else if (eventId == "shown") {
    if (banner) banner->Executed(ParseShownFlag(data));
  } else {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for banner with id " + adId +
               " and data: " + data);
  }
}

// Translates operation names into event ids; "OnBannerShown" and "OnBannerFailedToShow" both
// become "shown", with "true" or "false" as data. Names are compared letter by letter, so
// "OnBannerOverriden" has to keep this spelling to match the sender.
void BannerCommunication::OnNativeMessage(std::string_view operation, std::string_view argument) {
  const std::string op(operation), id(argument);
  auto log = [&] { Log::Info("[CP] Managed - " + op + " `" + id + "`"); };
  if (op == "OnBannerShown") {
    log();
    BannerController::HandleAdEvent(id, "shown", "true");
  } else if (op == "OnBannerFailedToShow") {
    log();
    BannerController::HandleAdEvent(id, "shown", "false");
  } else if (op == "OnBannerClicked") {
    log();
    BannerController::HandleAdEvent(id, "click", "");
  } else if (op == "OnBannerOverriden") {
    log();
    BannerController::HandleAdEvent(id, "override", "");
  } else if (op == "OnBannerUnloaded") {
    log();
    BannerController::HandleAdEvent(id, "unloaded", "");
  } else {
    Log::Error("[CP] Unrecognized banner operation " + op);
  }
}

// ---- Interstitial ------------------------------------------------------------------------

void InterstitialController::Initialize() {
  controller = this;
  ConnectWebViewEvents();
  if (auto* proxy = Utility::NativeProxyUtility::GetOrAddNativeProxy<InterstitialCommunication>(
          InterstitialCommunication::kName)) {
    proxy->controller = this;
  }
}

void InterstitialController::Deinitialize() {
  controller = nullptr;
  if (auto* proxy = Utility::NativeProxyUtility::GetNativeProxy<InterstitialCommunication>(
          InterstitialCommunication::kName)) {
    proxy->controller = nullptr;
  }
  Utility::NativeProxyUtility::RemoveNativeProxy<InterstitialCommunication>(
      InterstitialCommunication::kName);
}

// Same scheme as for banners, but "hidden" is the end of an interstitial's life here: the advert
// is notified, flagged and unregistered in one go.
void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
  if (!controller) {
    Log::Error("[CP] Interstitial event received, but the controller is not set!");
    return;
  }
  auto ad = controller->Find(adId);
  if (eventId == "shown") {
    if (ad) {
      ad->Executed(ParseShownFlag(data));
    } else {
      Log::Warning("Received an 'executed' event for interstitial which is no longer available.");
    }
  } else if (eventId == "click") {
    if (ad) {
      ad->Click();
    } else {
      Log::Warning("Received a 'clicked' event for interstitial which is no longer available.");
    }
  } else if (eventId == "hidden") {
    if (ad) {
      // Subscribers run while the advert is still registered and not yet flagged. The local
      // shared_ptr keeps it alive through the removal that follows.
      ad->Hidden();
      ad->isDestroyed = true;
      controller->Remove(adId);
    } else {
      Log::Warning("Received a 'hidden' event for interstitial which is no longer available.");
    }
  } else {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for interstitial with id " + adId +
               " and data: " + data);
  }
}

void InterstitialCommunication::OnNativeMessage(std::string_view operation,
                                                std::string_view argument) {
  const std::string op(operation), id(argument);
  Log::Info("[CP] Managed - " + op + " `" + id + "`");
  if (op == "OnAdShown") {
    InterstitialController::HandleAdEvent(id, "shown", "true");
  } else if (op == "OnAdFailedToShow") {
    InterstitialController::HandleAdEvent(id, "shown", "false");
  } else if (op == "OnAdClicked") {
    InterstitialController::HandleAdEvent(id, "click", "");
  } else if (op == "OnAdHidden") {
    InterstitialController::HandleAdEvent(id, "hidden", "");
  } else {
    Log::Error("[CP] Unrecognized interstitial operation " + op);
  }
}

// ---- Rewarded ----------------------------------------------------------------------------

void RewardedController::Initialize() { controller = this; }
// Rewarded views have no proxy to register or remove, since each Show passes its own listener; the
// static pointer is all there is to set and clear.
void RewardedController::Deinitialize() { controller = nullptr; }

// "hidden" carries data for this unit: the flag says whether the reward is granted, so "True"
// grants it and an empty string does not.
void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
  if (!controller) {
    Log::Error("[CP] Rewarded event received, but the controller is not set!");
    return;
  }
  auto ad = controller->Find(adId);
  if (eventId == "click") {
    if (ad) {
      ad->Click();
    } else {
      Log::Warning("Received a 'clicked' event for rewarded which is no longer available.");
    }
  } else if (eventId == "hidden") {
    if (ad) {
      // HideWithResult flags the advert as destroyed itself, so only the removal from the registry
      // is left to do.
      ad->HideWithResult(ParseShownFlag(data));
      controller->Remove(adId);
    } else {
      Log::Warning("Received a 'hidden' event for rewarded which is no longer available.");
    }
  } else if (eventId == "shown") {
    if (ad) {
      ad->Executed(ParseShownFlag(data));
    } else {
      Log::Warning("Received an 'executed' event for rewarded which is no longer available.");
    }
  } else {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for rewarded with id " + adId +
               " and data: " + data);
  }
}

// The strings are captured by value because the references need not outlive this call. The
// controller is checked when the task runs, so an event queued before Deinitialize and run after
// it is logged and dropped.
void RewardedAndroidListner::OnAdEventReceived(const std::string& adId, const std::string& eventId,
                                               const std::string& data) {
  rampline::engine::EngineLog::Info("ENTER callback OnAndroidAdEventReceived: " + adId + " " +
                                    eventId + " " + data);
  // The native side calls on its own thread; adverts and their subscribers live on the
  // main thread.
  Utility::ThreadUtility::ExecuteOnMainThread(
      [adId, eventId, data] { RewardedController::HandleAdEvent(adId, eventId, data); });
}

}  // namespace Talvane::CrossPromo
