/*
 * Lets a test prepare files in a temporary folder, start a server process on that folder and read
 * back what the server logged. The log file is the only link back: its path goes to the process as
 * an argument and is parsed again on each query. The consent and metadata fakes answer from plain
 * fields that a test can set. The pump helpers run queued callbacks on the calling thread, so a
 * test can wait for work without blocking that queue.
 */
#pragma once
// tools/promo-server run as a child process for one test, with its own folder for the
// queue, the creatives and the request log; and the fakes the connector is tested with.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/IApplicationMetadataSource.h"
#include "support/ToolServerProcess.h"
#include "support/UniqueTempDir.h"

namespace Talvane::CrossPromo::testing {

class PromoServer {
 public:
  explicit PromoServer(std::vector<std::string> args = {}) : args_(std::move(args)) {
    // An ofstream does not create folders, so creatives must exist before Write is given a path
    // inside it.
    std::filesystem::create_directories(dir_.path() / "creatives");
  }
  void WriteQueue(const std::string& json) { Write("queue.json", json); }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(dir_.path() / relative, std::ios::binary) << bytes;
  }
  // Starts the server; answers its address.
  const std::string& Start() {
    std::vector<std::string> args = {PROMO_SERVER, "--root", dir_.path().string(), "--log", LogFile()};
    // The extra arguments are copied behind the fixed ones, so args_ keeps its contents after
    // Start.
    args.insert(args.end(), args_.begin(), args_.end());
    return process_.Start(std::move(args));
  }
  const std::string& url() const { return process_.url(); }
  std::string LogFile() const { return (dir_.path() / "requests.jsonl").string(); }
  // An empty path returns every entry. A log that does not exist yet gives an empty list, while a
  // line that is not complete JSON makes parse throw.
  std::vector<nlohmann::json> Requests(const std::string& path = {}) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(LogFile());
    for (std::string line; std::getline(in, line);) {
      auto entry = nlohmann::json::parse(line);
      if (path.empty() || entry.at("path") == path) out.push_back(entry);
    }
    return out;
  }

 private:
  // Declared first: the server stops before its folder goes.
  rampline::testing::UniqueTempDir dir_{"rampline-promo"};
  std::vector<std::string> args_;
  rampline::testing::ToolServerProcess process_;
};

class FakeConsent : public IAdConsentSource {
 public:
  AdConsentStatus advertising = AdConsentStatus::Unknown;
  AdConsentStatus analytics = AdConsentStatus::Granted;
  AdConsentStatus GetConsentStatus(AdConsentType type) const override {
    return type == AdConsentType::AdvertisingIdentifier ? advertising
           : type == AdConsentType::Analytics           ? analytics
                                                        : AdConsentStatus::Unknown;
  }
  void Answer(AdConsentType type, AdConsentStatus status) {
    (type == AdConsentType::AdvertisingIdentifier ? advertising : analytics) = status;
    // Raised after the field is set, so a subscriber that calls GetConsentStatus sees the new
    // answer.
    ConsentChanged(type, status);
  }
};

class FakeMetadata : public IApplicationMetadataSource {
 public:
  std::string storeId = "com.rampline.test";
  std::string StoreApplicationIdentifier() const override { return storeId; }
  std::string PackageIdentifier() const override { return "com.rampline.test"; }
  std::string RegionCode() const override { return "DE"; }
  std::string LanguageCode() const override { return "de"; }
};

// Runs the main thread's queue until `done` or the limit.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline: if it already holds, the answer is true and no
  // callback runs.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline void Pump(std::chrono::milliseconds time) {
  // The condition never holds, so the queue runs for the whole time.
  PumpUntil([] { return false; }, time);
}

}  // namespace Talvane::CrossPromo::testing
