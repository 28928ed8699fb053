#include "platform/WebViewAdViews.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

constexpr const char* kBannerProxy = "core_CrossPromo_banners";
constexpr const char* kInterstitialProxy = "core_CrossPromo_Interstitials";

struct State {
  std::mutex mutex;
  WebViewEventSink sink;
  WebViewStandInSettings settings;
  std::string shownBanner;
  std::vector<std::thread> threads;
};

State& Views() {
  static State state;
  return state;
}

void Send(const std::string& proxy, const std::string& operation, const std::string& argument) {
  WebViewEventSink sink;
  {
    std::lock_guard lock(Views().mutex);
    sink = Views().sink;
  }
  if (sink) sink(proxy, operation, argument);
}

// Whether the creative the display content names is a file the view can show.
bool CreativeExists(const std::string& displayContent) {
  try {
    const auto content = nlohmann::json::parse(displayContent);
    const std::string path = content.at("$asset_path_0$").get<std::string>();
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
  } catch (const std::exception&) {
    return false;
  }
}

void Later(std::function<void()> work) {
  double seconds;
  {
    std::lock_guard lock(Views().mutex);
    seconds = Views().settings.closeAfterSeconds;
  }
  std::thread thread([seconds, work = std::move(work)] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    work();
  });
  std::lock_guard lock(Views().mutex);
  Views().threads.push_back(std::move(thread));
}

}  // namespace

void SetWebViewEventSink(WebViewEventSink sink) {
  std::lock_guard lock(Views().mutex);
  Views().sink = std::move(sink);
}

void SetWebViewStandInSettings(WebViewStandInSettings settings) {
  std::lock_guard lock(Views().mutex);
  Views().settings = settings;
}

void ShowBanner(const std::string& bannerId, const std::string& hostPagePath,
                const std::string& displayContent) {
  engine::EngineLog::Info("web view: banner " + bannerId + " on " + hostPagePath);
  std::string previous;
  {
    std::lock_guard lock(Views().mutex);
    previous = Views().shownBanner;
    Views().shownBanner = bannerId;
  }
  if (!previous.empty() && previous != bannerId) Send(kBannerProxy, "OnBannerOverriden", previous);
  Send(kBannerProxy, CreativeExists(displayContent) ? "OnBannerShown" : "OnBannerFailedToShow",
       bannerId);
}

void HideBanner() { engine::EngineLog::Info("web view: banner hidden"); }

void UnloadBanner() {
  std::string shown;
  {
    std::lock_guard lock(Views().mutex);
    shown = std::exchange(Views().shownBanner, std::string());
  }
  if (!shown.empty()) Send(kBannerProxy, "OnBannerUnloaded", shown);
}

void ShowInterstitial(const std::string& adId, const std::string& hostPagePath,
                      const std::string& displayContent) {
  engine::EngineLog::Info("web view: interstitial " + adId + " on " + hostPagePath);
  if (!CreativeExists(displayContent)) {
    Send(kInterstitialProxy, "OnAdFailedToShow", adId);
    return;
  }
  Send(kInterstitialProxy, "OnAdShown", adId);
  Later([adId] { Send(kInterstitialProxy, "OnAdHidden", adId); });
}

void ShowRewarded(const std::string& adId, const std::string& hostPagePath,
                  const std::string& displayContent,
                  std::shared_ptr<IWebViewAdEventListener> listener) {
  engine::EngineLog::Info("web view: rewarded " + adId + " on " + hostPagePath);
  if (!listener) return;
  const bool shown = CreativeExists(displayContent);
  Later([adId, shown, listener] {
    listener->OnAdEventReceived(adId, "shown", shown ? "true" : "false");
    if (shown) listener->OnAdEventReceived(adId, "hidden", "true");
  });
}

void JoinWebViewThreads() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(Views().mutex);
    threads.swap(Views().threads);
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace rampline::platform
