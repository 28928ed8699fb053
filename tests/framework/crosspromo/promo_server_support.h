#pragma once
// tools/promo-server run as a child process for one test, with its own folder for the
// queue, the creatives and the request log; and the fakes the connector is tested with.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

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

namespace Talvane::CrossPromo::testing {

class PromoServer {
 public:
  explicit PromoServer(std::vector<std::string> args = {}) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-promo-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
    std::filesystem::create_directories(dir_ / "creatives");
    args_ = std::move(args);
  }
  ~PromoServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void WriteQueue(const std::string& json) { Write("queue.json", json); }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(dir_ / relative, std::ios::binary) << bytes;
  }
  // Starts the server; answers its address.
  const std::string& Start() {
    std::vector<std::string> args = {PROMO_SERVER, "--root", dir_.string(), "--log", LogFile()};
    args.insert(args.end(), args_.begin(), args_.end());
    int out[2];
    if (pipe(out) != 0) return url_;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const auto at = line.find("http://");
    if (at != std::string::npos) url_ = line.substr(at);
    return url_;
  }
  const std::string& url() const { return url_; }
  std::string LogFile() const { return (dir_ / "requests.jsonl").string(); }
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
  std::filesystem::path dir_;
  std::vector<std::string> args_;
  std::string url_;
  pid_t pid_ = -1;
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
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline void Pump(std::chrono::milliseconds time) {
  PumpUntil([] { return false; }, time);
}

}  // namespace Talvane::CrossPromo::testing
