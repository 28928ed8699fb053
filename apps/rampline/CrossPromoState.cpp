/*
 * Reports the state of cross-promotion in two forms, JSON for a state dump and text lines for a
 * person, both read afresh from the running service and its placement queues. The JSON form also
 * covers the main menu's square and the web-view adverts, which are found through the engine and
 * so appear whether or not the service runs. A build without the framework's cross-promotion still
 * gets a valid answer: "active" is false and the list of lines is empty.
 */
#include "CrossPromoState.h"

#include "engine/Engine.h"

#ifdef RAMPLINE_FRAMEWORK_CROSSPROMO_AVAILABLE
#include "framework/core/Core.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#endif
#ifdef RAMPLINE_GAME_AVAILABLE
#include "game/ui/EmbeddedSquareAdPlayer.h"
#endif
#include "platform/WebViewAdScreen.h"

namespace rampline::cli {

nlohmann::json DumpCrossPromoState(engine::Engine& engine) {
  // Set in every build, so a reader can test "active" first; "units" and "creatives" exist only
  // when it is true.
  nlohmann::json state = {{"active", false}};
#ifdef RAMPLINE_FRAMEWORK_CROSSPROMO_AVAILABLE
  using namespace Talvane::CrossPromo;
  auto service = Talvane::Core::GetService<CrossPromoService>();
  state["active"] = service && service->IsInitialized();
  if (state["active"]) {
    nlohmann::json units = nlohmann::json::object();
    for (AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
      nlohmann::json entry = {{"available", service->IsAdAvailable(unit)}};
      // The cast gives null both for a missing controller and for one not derived from
      // AdUnitControllerBase. The unit is then still listed, with an empty "queues" object.
      auto controller = std::dynamic_pointer_cast<AdUnitControllerBase>(service->GetAdUnitController(unit));
      nlohmann::json queues = nlohmann::json::object();
      if (controller) {
        for (const auto& [placement, queue] : *controller->placementQueues()) {
          queues[placement] = {{"size", queue->Size()},
                               {"current", queue->currentAdIndex()},
                               {"notReady", queue->notReadyElements()}};
        }
      }
      entry["queues"] = std::move(queues);
      units[AdUnitName(unit)] = std::move(entry);
    }
    state["units"] = std::move(units);
    // Every creative asked for: ready, still coming, or failed and why.
    nlohmann::json creatives = nlohmann::json::array();
    if (const auto& downloads = service->GetAssetsDownloadManager()) {
      for (const auto& request : downloads->Requests()) {
        // The order of the tests decides: a failure hides everything else, and a local address
        // means ready even if the download flag is still set. A request with none of the three is
        // waiting for its turn.
        const char* status = request.hasFailed          ? "failed"
                             : !request.localUrl.empty() ? "ready"
                             : request.isBeingDownloaded ? "downloading"
                                                          : "waiting";
        nlohmann::json creative = {{"url", request.remoteUrl},
                                   {"kind", request.isContent ? "content" : "host"},
                                   {"state", status}};
        if (request.hasFailed) creative["reason"] = request.failureReason;
        creatives.push_back(std::move(creative));
      }
    }
    state["creatives"] = std::move(creatives);
  }
#endif
#ifdef RAMPLINE_GAME_AVAILABLE
  if (auto* player = engine.FindObjectOfType<game::EmbeddedSquareAdPlayer>(true)) {
    nlohmann::json square = {{"showing", player->isShowingAd},
                             {"visible", player->sceneObject().activeInHierarchy()}};
    if (player->currentAd) {
      square["promotedAppId"] = player->currentAd->currentlyDisplayedAdInfo.promotedAppId;
      square["creationId"] = player->currentAd->currentlyDisplayedAdInfo.creationId;
    }
    state["square"] = std::move(square);
  }
#endif
  // The key is left out, not set to null, when no such system is installed.
  if (auto* screen = engine.GetSystem<platform::WebViewAdScreen>()) state["webViews"] = screen->State();
  return state;
}

std::vector<std::string> DescribeCrossPromoCreatives() {
  std::vector<std::string> lines;
#ifdef RAMPLINE_FRAMEWORK_CROSSPROMO_AVAILABLE
  using namespace Talvane::CrossPromo;
  auto service = Talvane::Core::GetService<CrossPromoService>();
  if (!service || !service->IsInitialized()) return lines;
  for (AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
    auto controller = std::dynamic_pointer_cast<AdUnitControllerBase>(service->GetAdUnitController(unit));
    // Unlike the JSON form, a unit without a usable controller gets no line at all.
    if (!controller) continue;
    for (const auto& [placement, queue] : *controller->placementQueues()) {
      // The list is copied, so the count in the heading and the entries under it come from the
      // same moment.
      const std::vector<AdDataPtr> ads = queue->elements();
      lines.push_back(std::string(AdUnitName(unit)) + " / " + placement + ": " + std::to_string(ads.size()) +
                      " creative(s), next " + std::to_string(queue->currentAdIndex()));
      for (size_t i = 0; i < ads.size(); ++i) {
        const AdData& ad = *ads[i];
        // A file with no remote address has nothing to fetch and counts as ready.
        const bool content = ad.remoteContentAssetUrl.empty() || ad.ContentAssetReady();
        const bool host = ad.remoteHostAssetUrl.empty() || ad.HostAssetReady();
        // The creative is tested before the host page, so when both are outstanding the line names
        // the creative.
        lines.push_back("  " + std::to_string(i) + " " + ad.name + " (" + ad.creationId + ", " + ad.mediaType +
                        "): " + (content && host ? "ready" : !content ? "creative downloading" : "host page downloading"));
      }
    }
  }
#endif
  return lines;
}

}  // namespace rampline::cli
