// Queue answers of any shape: the reader either fills the controllers or logs, never more.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "framework/crosspromo/AdUnitControllerBase.h"
#include "framework/crosspromo/plimo/PlimoWaterfallSource.h"

namespace {

// Reports one ad unit and hands out no ad, so a queue answer can reach a controller while nothing
// can be shown.
class Controller : public Talvane::CrossPromo::AdUnitControllerBase {
 public:
  Talvane::CrossPromo::AdUnit SupportedAdUnit() const override {
    return Talvane::CrossPromo::AdUnit::Interstitial;
  }
  std::shared_ptr<Talvane::CrossPromo::IAd> GetAdForPlacement(const std::string&) override {
    return nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Controller and source are made once per process, so state left by one input is still there for
  // the next.
  static auto controller = [] {
    auto made = std::make_shared<Controller>();
    // The fetch function calls its failure callback at once, so downloads through this manager end
    // without network access.
    made->SetContext({std::make_shared<Talvane::CrossPromo::AssetsDownloadManager>(
                          [](const std::string&, auto, auto failed) { failed(); }),
                      nullptr, 1, {}});
    return made;
  }();
  static Talvane::CrossPromo::Plimo::PlimoWaterfallSource source;
  static bool started = [] {
    source.SetRetryScheduler([](float, std::function<void()>) {});
    // The scheduler above drops each retry it is given, and this lookup returns the same
    // controller for whatever unit is asked.
    source.Initialize([](Talvane::CrossPromo::AdUnit) { return controller; });
    return true;
  }();
  (void)started;
  try {
    source.ProcessQueueResponse(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::exception&) {
    // Malformed JSON: the exchange logs it as a communication failure.
  }
  return 0;
}
