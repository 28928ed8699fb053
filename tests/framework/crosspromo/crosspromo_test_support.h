#pragma once
// Small worlds for the cross-promotion tests: a downloader the test completes by hand,
// log capture, a waterfall source the test plays, waterfall entries, a controller of the base's
// behaviour, and targets that answer as told.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/AdUnitControllerBase.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/IAdTargets.h"
#include "framework/crosspromo/IWaterfallsSource.h"
#include "support/LogCapture.h"

namespace Talvane::CrossPromo::testing {

using rampline::testing::LogCapture;

// A waterfall source that hands the controllers to the test, which then plays the server.
class HandOverWaterfallsSource : public IWaterfallsSource {
 public:
  static inline GetAdController getAdController;
  static inline int initialized = 0;
  void Initialize(GetAdController get) override {
    getAdController = std::move(get);
    ++initialized;
  }
  void Deinitialize() override { getAdController = {}; }
  void GetSkAdNetworkSignatureAsync(const std::string&, AdUnit, std::uint16_t,
                                    SignatureCallback done) override {
    done(nullptr);
  }
};

// Records every download started; the test ends them with Succeed or Fail. Addresses in
// `cached` succeed at once, inside the call, as the assets service does for a cached file.
struct ManualDownloader {
  struct Pending {
    std::string url;
    AssetsDownloadManager::Succeeded succeeded;
    AssetsDownloadManager::Failed failed;
  };
  std::vector<std::string> started;
  std::vector<Pending> pending;
  std::map<std::string, std::string> cached;

  AssetsDownloadManager::Downloader AsDownloader() {
    return [this](const std::string& url, AssetsDownloadManager::Succeeded succeeded,
                  AssetsDownloadManager::Failed failed) {
      started.push_back(url);
      auto hit = cached.find(url);
      if (hit != cached.end()) {
        succeeded(hit->second);
        return;
      }
      pending.push_back({url, std::move(succeeded), std::move(failed)});
    };
  }
  bool Succeed(const std::string& url) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->url != url) continue;
      auto call = std::move(it->succeeded);
      pending.erase(it);
      call("/cache/" + url.substr(url.rfind('/') + 1));
      return true;
    }
    return false;
  }
  bool Fail(const std::string& url) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->url != url) continue;
      auto call = std::move(it->failed);
      pending.erase(it);
      call();
      return true;
    }
    return false;
  }
};

// An entry for app `id` with a video at "http://cdn/<id>.mp4" (and a host page when asked).
inline WaterfallEntry Entry(const std::string& id, bool withHost = false,
                            const std::string& placement = "default") {
  WaterfallEntry entry;
  entry.internalId = id;
  entry.targetPlacement = placement;
  entry.displayName = "App " + id;
  entry.contentAssetsUrl["video"] = "http://cdn/" + id + ".mp4";
  if (withHost) entry.hostAssetUrl = "http://cdn/" + id + ".html";
  entry.impressionUrl = "http://track/imp/" + id;
  entry.clickUrl = "http://track/click/" + id;
  entry.creationId = "creation-" + id;
  entry.mediaType = "game";
  return entry;
}

inline std::string VideoOf(const std::string& id) { return "http://cdn/" + id + ".mp4"; }

// The base's behaviour for a unit; makes no adverts.
class PlainController : public AdUnitControllerBase {
 public:
  explicit PlainController(AdUnit unit = AdUnit::EmbeddedSquare) : unit_(unit) {}
  AdUnit SupportedAdUnit() const override { return unit_; }
  std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }

 private:
  AdUnit unit_;
};

// Answers as told, at once or when Release() is called.
class ScriptedImpressionTarget : public IImpressionTarget {
 public:
  ScriptedImpressionTarget(int priority, bool handles, bool throws = false)
      : priority_(priority), handles_(handles), throws_(throws) {}
  int Priority() const override { return priority_; }
  void Initialize() override { ++initialized; }
  void Deinitialize() override { --initialized; }
  void ExecuteImpression(AdUnit, const DisplayedAdInfo& info, TargetDone done) override {
    calls.push_back(info.promotedAppId);
    if (throws_) throw std::runtime_error("target broke");
    if (deferred) {
      waiting = std::move(done);
      return;
    }
    done(handles_);
  }
  void Release() {
    auto call = std::move(waiting);
    waiting = {};
    if (call) call(handles_);
  }
  int initialized = 0;
  bool deferred = false;
  TargetDone waiting;
  std::vector<std::string> calls;

 private:
  int priority_;
  bool handles_;
  bool throws_;
};

class ScriptedClickTarget : public IClickTarget {
 public:
  ScriptedClickTarget(int priority, bool handles) : priority_(priority), handles_(handles) {}
  int Priority() const override { return priority_; }
  void Initialize() override {}
  void Deinitialize() override {}
  void ExecuteClick(AdUnit, const DisplayedAdInfo& info, TargetDone done) override {
    calls.push_back(info.promotedAppId);
    done(handles_);
  }
  std::vector<std::string> calls;

 private:
  int priority_;
  bool handles_;
};

}  // namespace Talvane::CrossPromo::testing
