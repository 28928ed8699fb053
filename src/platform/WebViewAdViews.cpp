/*
 * Takes the game's advert calls and either hands them to the screen or answers them itself. The
 * show, hide and unload functions try OnScreen, which queues the work for the screen's next frame.
 * With no screen registered they report the events themselves, the show functions after checking
 * the creative's file, and Later starts a thread for delayed events. State, behind one mutex,
 * holds what they share; the sink and the banner action are called with that mutex released.
 */
#include "platform/WebViewAdViews.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"
#include "platform/WebViewAdScreen.h"

namespace rampline::platform {
namespace {

// The mutex guards the other fields. shownBanner is used only while there is no screen; the screen
// keeps its own banner id.
struct State {
  std::mutex mutex;
  WebViewEventSink sink;
  WebViewAdAction bannerAction;
  WebViewStandInSettings settings;
  WebViewAdScreen* screen = nullptr;
  std::string shownBanner;
  std::vector<std::thread> threads;
};

State& Views() {
  static State state;
  return state;
}

// Hands the call to the screen when there is one; false: the views have no screen.
bool OnScreen(std::function<void(WebViewAdScreen&)> work) {
  // The lock is held through Post, so the screen cannot be detached and destroyed between the test
  // and the queueing. Post takes the screen's own mutex inside this one, so nothing may take the
  // two the other way round.
  std::lock_guard lock(Views().mutex);
  WebViewAdScreen* screen = Views().screen;
  if (!screen) return false;
  screen->Post([screen, work = std::move(work)] { work(*screen); });
  return true;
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
  // Destroying a thread that is still joinable ends the program, so each is kept here for
  // JoinWebViewThreads, which has to be called before exit.
  std::lock_guard lock(Views().mutex);
  Views().threads.push_back(std::move(thread));
}

}  // namespace

void SetWebViewEventSink(WebViewEventSink sink) {
  std::lock_guard lock(Views().mutex);
  Views().sink = std::move(sink);
}

void SetBannerAdAction(WebViewAdAction action) {
  std::lock_guard lock(Views().mutex);
  Views().bannerAction = std::move(action);
}

void SendWebViewProxyEvent(const std::string& proxy, const std::string& operation,
                           const std::string& argument) {
  // The sink is copied under the lock and called without it, so it may call back into these
  // functions; the mutex is not recursive.
  WebViewEventSink sink;
  {
    std::lock_guard lock(Views().mutex);
    sink = Views().sink;
  }
  if (sink) sink(proxy, operation, argument);
}

void SendBannerAdAction(const std::string& adId, const std::string& eventId,
                        const std::string& data) {
  WebViewAdAction action;
  {
    std::lock_guard lock(Views().mutex);
    action = Views().bannerAction;
  }
  if (action) action(adId, eventId, data);
}

void SetWebViewStandInSettings(WebViewStandInSettings settings) {
  std::lock_guard lock(Views().mutex);
  Views().settings = settings;
}

void SetWebViewAdScreen(WebViewAdScreen* screen) {
  std::lock_guard lock(Views().mutex);
  Views().screen = screen;
}

void ShowBanner(const std::string& bannerId, const std::string& hostPagePath,
                const std::string& displayContent) {
  engine::EngineLog::Info("web view: banner " + bannerId + " on " + hostPagePath);
  // Captured by value because the work runs at a later frame, when the caller's strings may be
  // gone.
  if (OnScreen([=](WebViewAdScreen& screen) { screen.ShowBanner(bannerId, hostPagePath, displayContent); })) {
    return;
  }
  std::string previous;
  {
    std::lock_guard lock(Views().mutex);
    previous = Views().shownBanner;
    Views().shownBanner = bannerId;
  }
  if (!previous.empty() && previous != bannerId) {
    SendWebViewProxyEvent(kBannerProxyName, "OnBannerOverriden", previous);
  }
  SendWebViewProxyEvent(kBannerProxyName,
                        CreativeExists(displayContent) ? "OnBannerShown" : "OnBannerFailedToShow",
                        bannerId);
}

void HideBanner() {
  engine::EngineLog::Info("web view: banner hidden");
  if (OnScreen([](WebViewAdScreen& screen) { screen.HideBanner(); })) return;
  std::string shown;
  {
    std::lock_guard lock(Views().mutex);
    shown = Views().shownBanner;
  }
  if (!shown.empty()) SendBannerAdAction(shown, "hidden", "");
}

void UnloadBanner() {
  if (OnScreen([](WebViewAdScreen& screen) { screen.UnloadBanner(); })) return;
  std::string shown;
  {
    std::lock_guard lock(Views().mutex);
    // Reading and clearing under one lock means an id is reported unloaded once, even if two
    // threads call.
    shown = std::exchange(Views().shownBanner, std::string());
  }
  if (!shown.empty()) SendWebViewProxyEvent(kBannerProxyName, "OnBannerUnloaded", shown);
}

void ShowInterstitial(const std::string& adId, const std::string& hostPagePath,
                      const std::string& displayContent) {
  engine::EngineLog::Info("web view: interstitial " + adId + " on " + hostPagePath);
  if (OnScreen([=](WebViewAdScreen& screen) {
        screen.ShowPage(WebViewAdScreen::PageKind::Interstitial, adId, hostPagePath, displayContent,
                        nullptr);
      })) {
    return;
  }
  if (!CreativeExists(displayContent)) {
    SendWebViewProxyEvent(kInterstitialProxyName, "OnAdFailedToShow", adId);
    return;
  }
  SendWebViewProxyEvent(kInterstitialProxyName, "OnAdShown", adId);
  // "OnAdShown" goes out at once on the caller's thread, "OnAdHidden" closeAfterSeconds later on
  // another.
  Later([adId] { SendWebViewProxyEvent(kInterstitialProxyName, "OnAdHidden", adId); });
}

void ShowRewarded(const std::string& adId, const std::string& hostPagePath,
                  const std::string& displayContent,
                  std::shared_ptr<IWebViewAdEventListener> listener) {
  engine::EngineLog::Info("web view: rewarded " + adId + " on " + hostPagePath);
  if (!listener) return;
  if (OnScreen([=](WebViewAdScreen& screen) {
        screen.ShowPage(WebViewAdScreen::PageKind::Rewarded, adId, hostPagePath, displayContent,
                        listener);
      })) {
    return;
  }
  const bool shown = CreativeExists(displayContent);
  // Unlike an interstitial, "shown" also waits for the delay: with 3 s, "shown" and "hidden"
  // arrive together after about 3 s. The captured shared_ptr keeps the listener alive until then.
  Later([adId, shown, listener] {
    listener->OnAdEventReceived(adId, "shown", shown ? "true" : "false");
    if (shown) listener->OnAdEventReceived(adId, "hidden", "true");
  });
}

void JoinWebViewThreads() {
  std::vector<std::thread> threads;
  {
    // The threads are joined without the lock because their own work takes it to send events, and
    // waiting with it held would deadlock. Threads started meanwhile go into the emptied list and
    // are not waited for.
    std::lock_guard lock(Views().mutex);
    threads.swap(Views().threads);
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace rampline::platform
