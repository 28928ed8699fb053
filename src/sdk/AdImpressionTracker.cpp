/*
 * Turns impressions into stored JSON records and uploads them one at a time from a coroutine.
 * Track adds the revenue, stamps and appends the record, saves the list and starts the coroutine
 * unless it is already running; Initialize does the same for records left by an earlier run. The
 * public impressionList and the private pending_ run in parallel, index for index, so code that
 * uses both calls SyncPending first. The list can change while an upload waits, so the coroutine
 * finds its record again by id, never by position or reference.
 */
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
  // to_chars without a precision writes the shortest text that reads back as the same double, so
  // 0.1 stays "0.1", 2.0 becomes "2", and storing the revenue loses nothing. 64 bytes hold any
  // such text.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The whole text has to be one finite number: an empty string, trailing characters as in "1.5x",
// or "inf" and "nan" give nullopt, and the caller keeps the value it had.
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
  // Built on first use and then shared by every tracker. The completion fills state that the
  // upload coroutine polls without a lock, which is why it has to arrive on the main thread.
  static Talvane::Network::HttpClient client(
      [](std::function<void()> call) {
        Talvane::Utility::ThreadUtility::ExecuteOnMainThread(std::move(call));
      });
  return client;
}

constexpr std::size_t kMaxUploadAnswerBytes = 64u << 10;

// Compact, single-line JSON. The replace handler swaps invalid UTF-8 for the replacement
// character; the default handler would throw, and one bad string from an ad network would then
// break storing and sending.
std::string Serialize(const nlohmann::ordered_json& record) {
  return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Starts from a refusal and turns ok only for an object whose "status" is exactly the string "ok";
// "OK", true or a missing status stay refused. A "message" that is not a string is kept as its
// JSON text, so the error log still shows it.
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

// The cube of the failure count, capped: failures 1, 2, 3 wait 1, 8 and 27 seconds, the sixth 216,
// and the seventh would be 343 but is held at 300. Negative counts are treated as 0.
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

// An absent or unreadable stored total leaves lifetimeRevenue as it is. actualFloor is not
// restored, so the first revenue after a restart walks the passed floors again and logEventOnce
// has to drop the repeats.
void AdImpressionTracker::Initialize() {
  engine::PreferenceStore& prefs = engine().prefs();
  if (auto stored = ParseInvariantDouble(prefs.GetString(kLifetimeRevenueKey, ""))) {
    lifetimeRevenue = *stored;
  }
  LoadImpressions();
  if (!impressionList.empty() && !impressionSending) StartRoutine(SendingImpressionData());
}

// Replaces both lists with the stored one. Empty text, nesting that is too deep, a non-array or a
// parse error leaves them empty, while array entries that are not objects are skipped one by one.
// Attempt and refusal counts are not stored, so each loaded record starts at zero.
void AdImpressionTracker::LoadImpressions() {
  impressionList.clear();
  pending_.clear();
  const std::string text = engine().prefs().GetString(kListKey, "");
  if (text.empty()) return;
  // Checked before parsing, because the exception handler below could not catch a stack exhausted
  // by deeply nested values.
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
  SyncPending();
}

// Only the sizes are compared, so code that edits a record in place must refresh its text itself,
// as the upload coroutine does. A rebuild gives every record a new id and zeroed counts; an upload
// in flight then no longer finds its record, which stays in the list and is sent again.
void AdImpressionTracker::SyncPending() {
  if (pending_.size() == impressionList.size()) return;
  pending_.clear();
  for (const Record& record : impressionList) {
    pending_.push_back(Pending{nextId_++, Serialize(record)});
  }
}

std::optional<std::size_t> AdImpressionTracker::IndexOf(std::uint64_t id) const {
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].id == id) return i;
  }
  return std::nullopt;
}

// Hands the joined text to the preference store but does not flush it; callers follow with Save.
// An empty list deletes the key instead of storing "[]".
void AdImpressionTracker::StoreImpressions() {
  engine::PreferenceStore& prefs = engine().prefs();
  SyncPending();
  if (impressionList.empty()) {
    prefs.DeleteKey(kListKey);
    return;
  }
  // Records are kept serialised beside the list, so storing after each change is a join
  // rather than a fresh dump of every pending record.
  std::string text = "[";
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    if (i) text += ',';
    text += pending_[i].text;
  }
  text += ']';
  prefs.SetString(kListKey, text);
}

// An id that has already left the list is ignored, so a late answer cannot remove a neighbouring
// record. Both vectors lose the same index, which keeps them parallel.
void AdImpressionTracker::Remove(std::uint64_t id) {
  SyncPending();
  const auto index = IndexOf(id);
  if (!index) return;
  const auto at = static_cast<std::ptrdiff_t>(*index);
  impressionList.erase(impressionList.begin() + at);
  pending_.erase(pending_.begin() + at);
  // On disk at once: a removal only in memory would send the record again after a kill.
  StoreImpressions();
  engine().prefs().Save();
}

void AdImpressionTracker::TrimToBound() {
  if (impressionList.size() <= kMaxStoredRecords) return;
  // Said once a run: offline, every later impression drops one more.
  if (!warnedFull_) {
    warnedFull_ = true;
    engine::EngineLog::Warning(std::string(kLogPrefix) + "Track :: more than " +
                               std::to_string(kMaxStoredRecords) +
                               " impressions pending, dropping the oldest");
  }
  // Erasing moves the next record into the same index, so index advances only past the record in
  // flight. With 501 records and the head in flight, index 0 is skipped and the record at 1 goes.
  // Callers must have synced pending_ before this.
  std::size_t index = 0;
  while (impressionList.size() > kMaxStoredRecords && index < impressionList.size()) {
    if (inFlight_ && pending_[index].id == *inFlight_) {
      ++index;  // its answer is on the way and removes it by itself
      continue;
    }
    const auto at = static_cast<std::ptrdiff_t>(index);
    impressionList.erase(impressionList.begin() + at);
    pending_.erase(pending_.begin() + at);
  }
}

void AdImpressionTracker::Track(Record data, const std::string& mediationName,
                                std::optional<double> revenue) {
  engine::PreferenceStore& prefs = engine().prefs();
  // Unknown or non-finite revenue leaves the total alone, as a single NaN would spoil it for good;
  // the impression itself is still recorded below.
  if (revenue && std::isfinite(*revenue)) {
    lifetimeRevenue += *revenue;
    if (host_.reportLifetimeRevenue) host_.reportLifetimeRevenue(lifetimeRevenue);
    // One impression can cross several floors: a total going from 0 to 0.35 reports 0.1, 0.2 and
    // 0.3 and leaves actualFloor at 3. The comparison is strict, so a total equal to a floor does
    // not report it yet. The index moves before the callback runs, so a nested call cannot report
    // the same floor again.
    while (actualFloor < revenueFloors.size() && lifetimeRevenue > revenueFloors[actualFloor]) {
      const double floor = revenueFloors[actualFloor];
      ++actualFloor;
      if (host_.logEventOnce) host_.logEventOnce(FloorEventName(floor));
    }
    prefs.SetString(kLifetimeRevenueKey, InvariantText(lifetimeRevenue));
  }

  // Anything but an object becomes an empty one, since assigning by key to an array or a string
  // would throw. The fields below overwrite any of the same name in the network's data.
  if (!data.is_object()) data = Record::object();
  data["ad_mediation"] = mediationName;
  data["app_id"] = host_.appId;
  data["appsflyer_id"] = host_.attributionDeviceId ? host_.attributionDeviceId() : std::string();
  data["server_version"] = ServerVersion;
  data["event_timestamp"] = std::to_string(NowSeconds());

  SyncPending();
  // Serialised before the move on the next line empties data. Syncing first and then appending to
  // both lists keeps their sizes equal, so this record gets its id here without a rebuild.
  pending_.push_back(Pending{nextId_++, Serialize(data)});
  impressionList.push_back(std::move(data));
  TrimToBound();
  StoreImpressions();
  // One flush covers both the new revenue total and the list.
  prefs.Save();
  // A running coroutine needs no start: it checks the list again after each upload or wait and
  // reaches this record in its turn.
  if (!impressionSending) StartRoutine(SendingImpressionData());
}

// Being const, this cannot resync, so it answers 0 when the lists differ in size rather than
// report another record's count.
int AdImpressionTracker::refusals() const {
  return pending_.empty() || pending_.size() != impressionList.size() ? 0 : pending_.front().refusals;
}

// Returns one entry per record in impressionList, in the same order; when the lists are out of
// step the entries are all defaults.
std::vector<AdImpressionTracker::PendingState> AdImpressionTracker::PendingStates() const {
  std::vector<PendingState> states;
  if (pending_.size() != impressionList.size()) {
    states.resize(impressionList.size());
    return states;
  }
  for (const Pending& record : pending_) {
    states.push_back({record.attempts, record.refusals, inFlight_ && *inFlight_ == record.id});
  }
  return states;
}

// Only a 200 has its body read. Another success code such as 204 counts as Retry, because nothing
// in it confirms that the record was taken.
AdImpressionTracker::UploadOutcome AdImpressionTracker::ClassifyUpload(const HttpResponse& response) {
  if (!response.Completed()) return UploadOutcome::Retry;  // transport failure or time-out
  if (response.status == 200) {
    const UploadAnswer reply = ReadUploadAnswer(response.body);
    if (reply.ok) {
      engine::EngineLog::Info(std::string(kLogPrefix) + "SendingImpressionData :: OK");
      return UploadOutcome::Accepted;
    }
    engine::EngineLog::Error(std::string(kLogPrefix) +
                             "SendingImpressionData :: Server Error :: " + reply.message);
    return UploadOutcome::Refused;
  }
  // A client error is the server saying no to this record; 408 and 429 only say "later".
  const bool clientError = response.status >= 400 && response.status <= 499;
  if (clientError && response.status != 408 && response.status != 429) return UploadOutcome::Refused;
  // Redirects, 5xx and anything else: the server could not take it now.
  return UploadOutcome::Retry;
}

void AdImpressionTracker::TrackImpression(const nlohmann::ordered_json& data,
                                          const std::string& networkName, double revenue) {
  // Zero is a known revenue and is passed on. A negative value or NaN fails the comparison and
  // becomes nullopt, so the lifetime total is not touched.
  Track(data.is_object() ? data : Record::object(), networkName,
        revenue >= 0 ? std::optional<double>(revenue) : std::nullopt);
}

std::string AdImpressionTracker::UploadUrl(const Record& record) const {
  // Trailing slashes go first because the paths below begin with one. The record's own mediation
  // name picks the path, so a list with mixed names sends each record to its own endpoint; a
  // missing or non-text name takes the longer path.
  std::string base = host_.serverUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const auto mediation = record.find("ad_mediation");
  const bool mopub =
      mediation != record.end() && mediation->is_string() && mediation->get<std::string>() == "MoPub";
  return base + (mopub ? "/send-data/" : "/send-data/ironsource/") + ServerVersion;
}

engine::Routine AdImpressionTracker::SendingImpressionData() {
  // Set for the coroutine's whole life, including its waits, and cleared only at the end. Track
  // and Initialize test it, so two coroutines never send the same head record.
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
      // Leaves the loop rather than waiting, so the flag below is cleared and the next Track
      // starts the coroutine afresh.
      break;
    }
    SyncPending();
    Record& head = impressionList.front();
    Pending& sending = pending_.front();
    // Stamped anew on each attempt, while event_timestamp keeps the time of the impression. The
    // cached text has to be rebuilt with it, since SyncPending would not notice a change that
    // leaves the size the same.
    head["request_timestamp"] = std::to_string(NowSeconds());
    sending.text = Serialize(head);
    ++sending.attempts;
    const std::uint64_t id = sending.id;
    // Shields the record from TrimToBound while its answer is awaited.
    inFlight_ = id;
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = UploadUrl(head);
    request.body = sending.text;
    request.headers.emplace_back("Content-Type", "application/json");
    // A redirect is not the server taking the record; it is retried like a 5xx.
    request.followRedirects = false;
    // The answer is a status line of JSON; anything far larger is a transport failure (the
    // record stays), never tens of megabytes held in memory.
    request.maxResponseBytes = kMaxUploadAnswerBytes;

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
    // Track may append or trim during this suspension, so head and sending can dangle afterwards.
    // From here on only the copied id is used.
    co_await answered;
    // From here the record may be trimmed like any other, also during the back-off wait below.
    inFlight_.reset();

    const UploadOutcome outcome = ClassifyUpload(**answer);
    if (outcome == UploadOutcome::Accepted) {
      failCount = 0.f;
      Remove(id);
      continue;
    }
    if (outcome == UploadOutcome::Refused) {
      SyncPending();
      const auto index = IndexOf(id);
      // The count belongs to the record and not to the queue. From a clean start, refusals one to
      // four wait 1, 8, 27 and 64 seconds, and the fifth drops the record without a wait. If the
      // id has left the list nothing is counted, but the back-off still applies.
      if (index && ++pending_[*index].refusals >= kMaxRefusals) {
        engine::EngineLog::Error(std::string(kLogPrefix) +
                                 "SendingImpressionData :: the server refused an impression " +
                                 std::to_string(kMaxRefusals) + " times, dropped it");
        Remove(id);
        // The next record starts without the delay its predecessor built up.
        failCount = 0.f;
        continue;
      }
    }
    // Reached by Retry and by refusals below the limit. The record stays in the list, and the loop
    // then takes whatever is at the head after the wait.
    failCount += 1.f;
    co_await engine::WaitRealSeconds{static_cast<float>(RetryWaitSeconds(failCount))};
  }
  impressionSending = false;
}

}  // namespace rampline::sdk
