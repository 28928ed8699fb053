#include "sdk/AdImpressionTracker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "framework/core/ThreadUtility.h"
#include "engine/JsonNesting.h"

namespace rampline::sdk {
namespace {

using Talvane::Network::HttpRequest;
using Talvane::Network::HttpResponse;

constexpr const char* kLogPrefix = "AdImpressionTracker :: ";

// Invariant-culture text of a double: '.' as the decimal point whatever the locale.
std::string InvariantText(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::optional<double> ParseInvariantDouble(const std::string& text) {
  double value = 0.0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The framework's shared client, with completions handed to the main thread.
Talvane::Network::HttpClient& MainThreadClient() {
  static Talvane::Network::HttpClient client(
      [](std::function<void()> call) {
        Talvane::Utility::ThreadUtility::ExecuteOnMainThread(std::move(call));
      });
  return client;
}

std::string Serialize(const nlohmann::ordered_json& record) {
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AdImpressionTracker::UploadAnswer AdImpressionTracker::ReadUploadAnswer(std::string_view body) {
  UploadAnswer answer;
  const Record parsed = engine::ParseOutsideJson<Record>(body);
  if (parsed.is_discarded() || !parsed.is_object()) {
    answer.message = "unreadable answer";
    return answer;
  }
  if (auto it = parsed.find("message"); it != parsed.end()) {
    answer.message = it->is_string() ? it->get<std::string>() : it->dump();
  }
  const auto status = parsed.find("status");
  answer.ok = status != parsed.end() && status->is_string() && status->get<std::string>() == "ok";
  return answer;
}

void AdImpressionTracker::SetHost(AdImpressionTrackerHost host) { host_ = std::move(host); }

double AdImpressionTracker::RetryWaitSeconds(float failures) {
  const double cubed = std::pow(static_cast<double>(std::max(failures, 0.f)), 3.0);
  return std::min(cubed, kMaxRetryWaitSeconds);
}

std::string AdImpressionTracker::FloorEventName(double floor) {
  std::string text = InvariantText(floor);
  std::replace(text.begin(), text.end(), '.', '_');
  return "ad_revenue_over_" + text;
}

std::int64_t AdImpressionTracker::NowSeconds() const {
  if (host_.clock) return host_.clock->NowSeconds();
  return engine().utc().NowSeconds();
}

void AdImpressionTracker::Initialize() {
  engine::PreferenceStore& prefs = engine().prefs();
  if (auto stored = ParseInvariantDouble(prefs.GetString(kLifetimeRevenueKey, ""))) {
    lifetimeRevenue = *stored;
  }
  LoadImpressions();
  if (!impressionList.empty() && !impressionSending) StartRoutine(SendingImpressionData());
}

void AdImpressionTracker::LoadImpressions() {
  impressionList.clear();
  serialized_.clear();
  const std::string text = engine().prefs().GetString(kListKey, "");
  if (text.empty()) return;
  if (!engine::JsonNestingWithin(text)) {
    engine::EngineLog::Error(std::string(kLogPrefix) +
                             "DeserializeImpressions :: Can't Deserialize impression list :: "
                             "the stored list nests deeper than " +
                             std::to_string(engine::kMaxJsonNesting) + " levels");
    return;
  }
  try {
    const Record parsed = Record::parse(text);
    if (!parsed.is_array()) {
      engine::EngineLog::Error(std::string(kLogPrefix) +
                               "DeserializeImpressions :: Can't Deserialize impression list :: "
                               "the stored list is not a JSON array");
      return;
    }
    for (const Record& entry : parsed) {
      if (entry.is_object()) impressionList.push_back(entry);
    }
  } catch (const nlohmann::json::exception& e) {
    engine::EngineLog::Error(std::string(kLogPrefix) +
                             "DeserializeImpressions :: Can't Deserialize impression list :: " +
                             e.what());
  }
}

void AdImpressionTracker::StoreImpressions() {
  engine::PreferenceStore& prefs = engine().prefs();
  if (impressionList.empty()) {
    prefs.DeleteKey(kListKey);
    return;
  }
  // Records are kept serialised beside the list, so storing after each impression is a
  // join rather than a fresh dump of every pending record.
  if (serialized_.size() != impressionList.size()) {
    serialized_.clear();
    for (const Record& record : impressionList) serialized_.push_back(Serialize(record));
  }
  std::string text = "[";
  for (std::size_t i = 0; i < serialized_.size(); ++i) {
    if (i) text += ',';
    text += serialized_[i];
  }
  text += ']';
  prefs.SetString(kListKey, text);
}

void AdImpressionTracker::Track(Record data, const std::string& mediationName,
                                std::optional<double> revenue) {
  engine::PreferenceStore& prefs = engine().prefs();
  if (revenue && std::isfinite(*revenue)) {
    lifetimeRevenue += *revenue;
    if (host_.reportLifetimeRevenue) host_.reportLifetimeRevenue(lifetimeRevenue);
    while (actualFloor < revenueFloors.size() && lifetimeRevenue > revenueFloors[actualFloor]) {
      const double floor = revenueFloors[actualFloor];
      ++actualFloor;
      if (host_.logEventOnce) host_.logEventOnce(FloorEventName(floor));
    }
    prefs.SetString(kLifetimeRevenueKey, InvariantText(lifetimeRevenue));
  }

  if (!data.is_object()) data = Record::object();
  data["ad_mediation"] = mediationName;
  data["app_id"] = host_.appId;
  data["appsflyer_id"] = host_.attributionDeviceId ? host_.attributionDeviceId() : std::string();
  data["server_version"] = ServerVersion;
  data["event_timestamp"] = std::to_string(NowSeconds());

  if (serialized_.size() == impressionList.size()) serialized_.push_back(Serialize(data));
  impressionList.push_back(std::move(data));
  if (impressionList.size() > kMaxStoredRecords) {
    const auto excess = static_cast<std::ptrdiff_t>(impressionList.size() - kMaxStoredRecords);
    impressionList.erase(impressionList.begin(), impressionList.begin() + excess);
    if (serialized_.size() > kMaxStoredRecords) {
      serialized_.erase(serialized_.begin(), serialized_.begin() + excess);
    }
    // The head record changed, so its refusals start again.
    refusals_ = 0;
    // Said once a run: offline, every later impression drops one more.
    if (!warnedFull_) {
      warnedFull_ = true;
      engine::EngineLog::Warning(std::string(kLogPrefix) + "Track :: more than " +
                                 std::to_string(kMaxStoredRecords) +
                                 " impressions pending, dropping the oldest");
    }
  }
  StoreImpressions();
  prefs.Save();
  if (!impressionSending) StartRoutine(SendingImpressionData());
}

void AdImpressionTracker::TrackImpression(const std::map<std::string, std::string>& data,
                                          const std::string& networkName, double revenue) {
  Record record = Record::object();
  for (const auto& [key, value] : data) record[key] = value;
  Track(std::move(record), networkName, revenue >= 0 ? std::optional<double>(revenue) : std::nullopt);
}

std::string AdImpressionTracker::UploadUrl(const Record& record) const {
  std::string base = host_.serverUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const auto mediation = record.find("ad_mediation");
  const bool mopub =
      mediation != record.end() && mediation->is_string() && mediation->get<std::string>() == "MoPub";
  return base + (mopub ? "/send-data/" : "/send-data/ironsource/") + ServerVersion;
}

void AdImpressionTracker::RemoveHead() {
  if (!impressionList.empty()) impressionList.erase(impressionList.begin());
  if (!serialized_.empty()) serialized_.erase(serialized_.begin());
  refusals_ = 0;
  StoreImpressions();
}

engine::Routine AdImpressionTracker::SendingImpressionData() {
  impressionSending = true;
  while (!impressionList.empty()) {
    if (host_.serverUrl.empty()) {
      // Nowhere to send them: they stay stored for a build that has the address.
      if (!warnedNoServer_) {
        warnedNoServer_ = true;
        engine::EngineLog::Warning(std::string(kLogPrefix) +
                                   "SendingImpressionData :: no impression-data server address; "
                                   "impressions are kept");
      }
      break;
    }
    Record& head = impressionList.front();
    head["request_timestamp"] = std::to_string(NowSeconds());
    if (!serialized_.empty()) serialized_.front() = Serialize(head);
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = UploadUrl(head);
    request.body = Serialize(head);
    request.headers.emplace_back("Content-Type", "application/json");

    // The answer outlives this routine if the component goes first.
    auto answer = std::make_shared<std::optional<HttpResponse>>();
    auto completion = [answer](HttpResponse response) { *answer = std::move(response); };
    if (host_.send) {
      host_.send(std::move(request), completion);
    } else {
      MainThreadClient().Send(std::move(request), completion);
    }
    // A named awaitable: GCC 12 destroys a temporary one holding a closure twice.
    engine::WaitUntil answered{[answer] { return answer->has_value(); }};
    co_await answered;

    const HttpResponse& response = **answer;
    bool accepted = false;
    bool refused = false;
    if (response.Completed() && response.status == 200) {
      const UploadAnswer reply = ReadUploadAnswer(response.body);
      if (reply.ok) {
        engine::EngineLog::Info(std::string(kLogPrefix) + "SendingImpressionData :: OK");
        accepted = true;
      } else {
        engine::EngineLog::Error(std::string(kLogPrefix) +
                                 "SendingImpressionData :: Server Error :: " + reply.message);
        refused = true;
      }
    } else if (response.Completed()) {
      refused = true;  // an answer, but not 200
    }

    if (accepted) {
      failCount = 0.f;
      RemoveHead();
      continue;
    }
    if (refused && ++refusals_ >= kMaxRefusals) {
      engine::EngineLog::Error(std::string(kLogPrefix) +
                               "SendingImpressionData :: the server refused an impression " +
                               std::to_string(kMaxRefusals) + " times, dropped it");
      RemoveHead();
      failCount = 0.f;
      continue;
    }
    failCount += 1.f;
    co_await engine::WaitRealSeconds{static_cast<float>(RetryWaitSeconds(failCount))};
  }
  impressionSending = false;
}

}  // namespace rampline::sdk
