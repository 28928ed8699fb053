#pragma once
// The controllers of the web-view units and the bridges that carry the native views'
// events back: the proxy objects "core_CrossPromo_banners" and
// "core_CrossPromo_Interstitials" (operations named by the native side, the advert
// identifier as argument) and the rewarded views' listener, whose calls come on a native
// thread and are moved to the main thread here.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/core/NativeProxyUtility.h"
#include "framework/crosspromo/AdUnitControllerBase.h"
#include "framework/crosspromo/BannerSize.h"
#include "framework/crosspromo/WebViewAds.h"
#include "platform/WebViewAdViews.h"

namespace Talvane::CrossPromo {

// The callback form native code may deliver events in: (adId, eventId, data).
using AdAction = std::function<void(const std::string&, const std::string&, const std::string&)>;

class BannerController;
class InterstitialController;

class BannerCommunication : public Utility::NativeProxy {
 public:
  static constexpr const char* kName = "core_CrossPromo_banners";
  BannerController* controller = nullptr;
  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
};

class InterstitialCommunication : public Utility::NativeProxy {
 public:
  static constexpr const char* kName = "core_CrossPromo_Interstitials";
  InterstitialController* controller = nullptr;
  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
};

class RewardedAndroidListner : public rampline::platform::IWebViewAdEventListener {
 public:
  void OnAdEventReceived(const std::string& adId, const std::string& eventId,
                         const std::string& data) override;
};

// Makes adverts needing both the host page and the creative; keeps them by identifier.
template <class Ad>
class WebViewAdController : public AdUnitControllerBase {
 public:
  AdUnit SupportedAdUnit() const override { return Ad::kAdUnit; }
  std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
  std::shared_ptr<Ad> Find(const std::string& id) const {
    std::lock_guard lock(adsMutex_);
    auto it = ads_.find(id);
    return it == ads_.end() ? nullptr : it->second;
  }
  void Remove(const std::string& id) {
    std::lock_guard lock(adsMutex_);
    ads_.erase(id);
  }
  // Adverts registered now (a destroyed one leaves when the next is made).
  std::size_t Count() const {
    std::lock_guard lock(adsMutex_);
    return ads_.size();
  }

 protected:
  mutable std::mutex adsMutex_;
  std::map<std::string, std::shared_ptr<Ad>> ads_;
};

class BannerController : public WebViewAdController<Banner> {
 public:
  static BannerSize GetSupportedBannerSize() { return CrossPromo::GetSupportedBannerSize(); }
  static inline BannerController* controller = nullptr;
  static void HandleAdEvent(const std::string& adId, const std::string& eventId,
                            const std::string& data);
  // The native side's entry for the same events.
  static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
    HandleAdEvent(adId, eventId, data);
  }
  void Initialize() override;
  void Deinitialize() override;
};

class InterstitialController : public WebViewAdController<Interstitial> {
 public:
  static inline InterstitialController* controller = nullptr;
  static void HandleAdEvent(const std::string& adId, const std::string& eventId,
                            const std::string& data);
  // The native side's entry for the same events.
  static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
    HandleAdEvent(adId, eventId, data);
  }
  void Initialize() override;
  void Deinitialize() override;
};

class RewardedController : public WebViewAdController<Rewarded> {
 public:
  static inline RewardedController* controller = nullptr;
  static void HandleAdEvent(const std::string& adId, const std::string& eventId,
                            const std::string& data);
  // The native side's entry for the same events.
  static void OnAndroidAdEventReceived(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
    HandleAdEvent(adId, eventId, data);
  }
  void Initialize() override;
  void Deinitialize() override;
};

// The platform's web views report to the proxies through this (NativeProxyUtility).
void ConnectWebViewEvents();

}  // namespace Talvane::CrossPromo
