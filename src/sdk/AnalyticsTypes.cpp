/*
 * Connects the impression tracker and the messaging and crash services to the rest of the SDK.
 * Registration only stores callbacks and a maker; a tracker comes into being when the maker is
 * called with a scene object, and it gets its host at that moment. The state dump reads live
 * trackers through their public members and changes nothing.
 */
#include "sdk/AnalyticsTypes.h"

#include <functional>
#include <mutex>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "platform/AttributionSdk.h"
#include "platform/StandinSettings.h"
#include "sdk/AdImpressionTracker.h"
#include "sdk/AdImpressionTracking.h"
#include "sdk/ConversionValueReporter.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/FirebaseCrashlyticsService.h"
#include "sdk/FirebaseMessagingService.h"
#include "sdk/Tovik.h"
#include "sdk/TovikNative.h"

namespace rampline::sdk {
namespace {

// Leaves send and clock empty, so the tracker falls back to the shared client and the engine's
// clock. The app id and server address are read once, when the host is built; the device id is
// asked for again with each impression.
AdImpressionTrackerHost ShippedHost() {
  AdImpressionTrackerHost host;
  host.logEventOnce = [](const std::string& name) { FirebaseBinding::LogEventOnce(name); };
  host.reportLifetimeRevenue = [](double revenue) {
    // Looked up on every call instead of captured, so revenue reported while the SDK object or its
    // reporter is absent is simply not forwarded.
    if (Tovik* tovik = Tovik::Instance(); tovik && tovik->conversionValueReporter) {
      tovik->conversionValueReporter->ReportLifetimeRevenue(revenue);
    }
  };
  host.attributionDeviceId = [] { return platform::AttributionSdk::GetAppsFlyerId(); };
  host.appId = Tovik::GetLocalParameter("appId");
  host.serverUrl = Tovik::GetLocalParameter(kImpressionServerKey);
  // A desktop run may send them to a local server instead (tools/impression-server).
  const std::string local =
      platform::SettingString(platform::StandinSettings::Section("impressions"), "serverUrl", "");
  // A non-empty local setting wins over the configured address. If both are empty, the tracker
  // keeps its records and sends nothing.
  if (!local.empty()) host.serverUrl = local;
  return host;
}

}  // namespace

void RegisterAnalyticsTypes() {
  static std::once_flag once;
  // Repeated calls do nothing, so the services are registered once and a maker set later by other
  // code is not overwritten.
  std::call_once(once, [] {
    RegisterCrashlyticsTypes();
    RegisterFirebaseMessagingTypes();
    FirebaseBinding::SetServicesOnlyTest([] { return TovikNative::IsServicesOnlyDevice(); });
    AndroidFirebaseMessagingService::SetServicesOnlyTest(
        [] { return TovikNative::IsServicesOnlyDevice(); });
    AdImpressionTracking::SetMaker([](engine::SceneObject& object) -> IAdImpressionTracker* {
      auto* tracker = object.AddComponent<AdImpressionTracker>();
      // The host is in place before the caller gets the pointer, so impressions tracked through it
      // already carry the app id and have their callbacks.
      tracker->SetHost(ShippedHost());
      return tracker;
    });
  });
}

// Without a tracker the three defaults are returned and there is no "records" key. Should several
// exist, each overwrites the fields of the one before, so the last one found is what shows.
nlohmann::json DumpImpressionState(engine::Engine& engine) {
  nlohmann::json state = {{"pending", 0}, {"failCount", 0}, {"sending", false}};
  for (AdImpressionTracker* found : engine.FindObjectsOfType<AdImpressionTracker>(true)) {
    const AdImpressionTracker& tracker = *found;
    state["pending"] = tracker.impressionList.size();
    state["failCount"] = tracker.failCount;
    state["sending"] = tracker.impressionSending;
    state["lifetimeRevenue"] = tracker.lifetimeRevenue;
    state["refusals"] = tracker.refusals();
    // Each pending record, oldest first, with what its uploads met this run.
    nlohmann::json records = nlohmann::json::array();
    const auto states = tracker.PendingStates();
    // Record and state are paired by index, which works because PendingStates keeps the list's
    // order.
    for (std::size_t i = 0; i < tracker.impressionList.size() && i < states.size(); ++i) {
      const auto& record = tracker.impressionList[i];
      nlohmann::json entry = {{"attempts", states[i].attempts},
                              {"refusals", states[i].refusals},
                              {"inFlight", states[i].inFlight}};
      for (const char* key : {"ad_mediation", "adUnit", "instanceName", "revenue"}) {
        // Only these four fields are copied, and a field the record lacks is left out instead of
        // being shown as null.
        if (auto it = record.find(key); it != record.end()) entry[key] = *it;
      }
      records.push_back(std::move(entry));
    }
    state["records"] = std::move(records);
  }
  return state;
}

}  // namespace rampline::sdk
