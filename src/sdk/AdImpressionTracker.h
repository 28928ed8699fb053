#pragma once
// The advert-revenue impression log: every impression the ad provider reports becomes a
// record that is stored in the preference store ("MP_IMP_LIST") and uploaded, oldest
// first, to the publisher's impression-data server. Lifetime revenue crosses fixed floors,
// each reported once as an analytics event. Created by the ad provider as the child
// "AdImpressionTracker"; runs on the main thread.
//
// Uploads retry with a cubic back-off in real time (menus hold the game clock at 0), capped
// so a long outage does not leave the queue asleep for hours. Only a refusal for good counts
// against a record: a 4xx answer other than 408 and 429, or a 200 whose "status" is not
// "ok". A record refused five times is dropped so one bad record cannot block the rest;
// transport failures, time-outs, redirects, 408, 429 and 5xx answers are retried until
// they succeed. The list is stored and flushed after each append and each removal, so a
// killed process sends again at most the one record that was in flight. The stored list
// is bounded so an offline player's store stays small; the record in flight is never the
// one trimmed.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Clocks.h"
#include "engine/Component.h"
#include "framework/core/HttpClient.h"
#include "sdk/AdImpressionTracking.h"

namespace rampline::sdk {

// What the tracker needs from the rest of the SDK; each member may be left empty.
struct AdImpressionTrackerHost {
  // The analytics bridge's one-time event ("event_<name>_tracked").
  std::function<void(const std::string& name)> logEventOnce;
  // The conversion-value reporter, handed the new lifetime revenue.
  std::function<void(double lifetimeRevenue)> reportLifetimeRevenue;
  std::function<std::string()> attributionDeviceId;
  std::string appId;  // the local configuration's "appId"
  // Base address of the impression-data server ("https://host"); empty keeps every record.
  std::string serverUrl;
  // Sends one request and completes on the main thread. Default: the framework's client.
  std::function<void(Talvane::Network::HttpRequest,
                     std::function<void(Talvane::Network::HttpResponse)>)>
      send;
  const rampline::engine::UtcClock* clock = nullptr;  // default: the engine's wall clock
};

class AdImpressionTracker final : public rampline::engine::Component, public IAdImpressionTracker {
 public:
  static constexpr const char* kListKey = "MP_IMP_LIST";
  static constexpr const char* kLifetimeRevenueKey = "TOVIK_LIFETIME_REVENUE";
  static constexpr const char* ServerVersion = "v1";
  static constexpr std::size_t kMaxStoredRecords = 500;
  static constexpr int kMaxRefusals = 5;
  static constexpr double kMaxRetryWaitSeconds = 300.0;

  using Record = nlohmann::ordered_json;

  void SetHost(AdImpressionTrackerHost host);
  // Start: restore the lifetime revenue and the pending records, begin uploading.
  void Initialize() override;
  // One impression: its data, the mediation's name and its revenue when known.
  void Track(Record data, const std::string& mediationName, std::optional<double> revenue);
  // The provider's form: a negative revenue means the network gave none.
  void TrackImpression(const nlohmann::ordered_json& data, const std::string& networkName,
                       double revenue) override;

  // The server's answer to one upload: taken only when its "status" is "ok".
  struct UploadAnswer {
    bool ok = false;
    std::string message;  // the server's "message", or why the answer was unreadable
  };
  static UploadAnswer ReadUploadAnswer(std::string_view body);

  // The wait before the next retry after `failures` consecutive failed attempts.
  static double RetryWaitSeconds(float failures);
  // The one-time event for a floor: 0.1 -> "ad_revenue_over_0_1", 2.0 -> "ad_revenue_over_2".
  static std::string FloorEventName(double floor);

  std::vector<Record> impressionList;
  float failCount = 0.f;
  bool impressionSending = false;
  const std::vector<double> revenueFloors{0.1, 0.2, 0.3, 0.4, 0.5, 1.0, 2.0};
  std::size_t actualFloor = 0;
  double lifetimeRevenue = 0.0;

  // How the upload of one record ended.
  enum class UploadOutcome { Accepted, Refused, Retry };
  static UploadOutcome ClassifyUpload(const Talvane::Network::HttpResponse& response);

  // Refusals of the record at the head of the list (see UploadOutcome::Refused).
  int refusals() const;

  // What the upload routine knows of one pending record, for --dump-state.
  struct PendingState {
    int attempts = 0;  // uploads sent this run
    int refusals = 0;
    bool inFlight = false;
  };
  std::vector<PendingState> PendingStates() const;

 private:
  // Kept beside each record of impressionList, in the same order.
  struct Pending {
    std::uint64_t id = 0;  // identity within this run
    std::string text;      // the record as JSON, so storing the list is a join
    int attempts = 0;
    int refusals = 0;
  };

  rampline::engine::Routine SendingImpressionData();
  void LoadImpressions();
  void StoreImpressions();
  std::int64_t NowSeconds() const;
  std::string UploadUrl(const Record& record) const;
  // Makes pending_ match impressionList again when someone changed the list directly.
  void SyncPending();
  // Index of the record with that identity, or none when it has left the list.
  std::optional<std::size_t> IndexOf(std::uint64_t id) const;
  // Removes the record with that identity and stores the list durably.
  void Remove(std::uint64_t id);
  // Drops the oldest records beyond the bound, never the one in flight.
  void TrimToBound();

  AdImpressionTrackerHost host_;
  std::vector<Pending> pending_;
  std::uint64_t nextId_ = 1;
  std::optional<std::uint64_t> inFlight_;
  bool warnedNoServer_ = false;
  bool warnedFull_ = false;
};

}  // namespace rampline::sdk
