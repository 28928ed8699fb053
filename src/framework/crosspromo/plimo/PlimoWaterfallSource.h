#pragma once
// The waterfall source named in the "CrossPromo" node: once the advertising-identifier
// consent is settled, it asks the promotion server for this app's queue (POST
// <serviceUrl>/api/queue, up to three attempts three seconds of main-loop time apart) and
// hands each enabled unit's list to its controller. Main thread; an answer is read on a worker
// thread and only handed to the controllers on the main thread.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/IWaterfallsSource.h"
#include "framework/crosspromo/plimo/PlimoConfigNode.h"
#include "framework/crosspromo/plimo/PlimoRecords.h"
#include "framework/crosspromo/plimo/PlimoScheduling.h"

namespace Talvane {
class Config;
namespace Network {
class HttpClient;
}
}  // namespace Talvane

namespace Talvane::CrossPromo::Plimo {

class PlimoWaterfallSource : public IWaterfallsSource {
 public:
  PlimoWaterfallSource();
  ~PlimoWaterfallSource() override;

  // Seams for tools and tests; set before Initialize.
  void UseConfig(std::shared_ptr<Config> config) { config_ = std::move(config); }
  void SetRetryScheduler(RetryScheduler scheduler) { schedule_ = std::move(scheduler); }

  void Initialize(GetAdController getAdController) override;
  void Deinitialize() override;
  // Completes at once with an empty signature; nothing is sent.
  void GetSkAdNetworkSignatureAsync(const std::string& promotedAppId, AdUnit adUnit,
                                    std::uint16_t fidelityType, SignatureCallback done) override;

  // A queue answer larger than this is refused as the transport's failure (it would hold
  // tens of thousands of entries); the first entries of a unit beyond the per-unit cap are
  // the ones kept.
  static constexpr std::size_t kMaxQueueAnswerBytes = 4u << 20;
  static constexpr std::size_t kMaxEntriesPerUnit = 100;

  void QueryServiceForAds();
  // The waterfalls of one queue answer, read and handed over at once (also the fuzz
  // target's entry).
  void ProcessQueueResponse(const std::string& text);

  const std::string& idfa() const { return idfa_; }

 private:
  // One answer as read off the main thread: per unit its entries (none when the list is
  // missing or empty), or the failure that stopped reading.
  struct QueueAnswer {
    bool isObject = false;
    std::string appId;
    std::array<std::optional<std::vector<WaterfallEntry>>, 4> units;
    std::array<std::size_t, 4> dropped{};  // entries beyond kMaxEntriesPerUnit
    std::string failure;
  };
  // `bannerHost` is the banner entries' host page, read from the node beforehand.
  static QueueAnswer ReadQueueAnswer(const std::string& text, const std::string& bannerHost);
  void DeliverQueueAnswer(QueueAnswer answer);
  void ProcessQueueResponseInBackground(std::string text);
  std::string BannerHost() const;

  void HandleConsentStatus(AdConsentStatus status);
  void ListenForConsent();
  void StopListening();
  void RequestIdfa();
  void QueryForAdUnitsQueue(std::string url, std::string body, int attempt);
  void OnQueueAnswer(const std::string& url, const std::string& body, int attempt, int status,
                     bool completed, const std::string& responseText);

  GetAdController getAdController_;
  std::shared_ptr<Config> config_;
  std::shared_ptr<PlimoConfigNode> configNode_;
  std::string idfa_ = DefaultIdfa;
  std::optional<std::string> idfv_;
  std::string appId_;
  std::unique_ptr<Network::HttpClient> client_;
  std::shared_ptr<IAdConsentSource> consent_;
  int consentToken_ = 0;
  RetryScheduler schedule_ = ScheduleOnMainLoop;
  // Completions and waits that outlive the object find it gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Registers the waterfall source and the impression target by type name. Idempotent.
void RegisterPlimoTypes();

}  // namespace Talvane::CrossPromo::Plimo
