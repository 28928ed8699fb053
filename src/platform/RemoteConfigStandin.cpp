/*
 * Plays a native remote-configuration class: getInstance hands out a bridge, and the bridge's
 * fetch picks a file, a URL or an empty value set as its source. Each source ends in Deliver or
 * Fail, which record the outcome and queue a message to the callback object, so fetch itself
 * returns nothing. In entries mode Deliver stores the parsed values first, and getRemoteConfigs
 * then hands out a copy of them. Those values and the HTTP client are shared under one mutex.
 */
#include "platform/RemoteConfigStandin.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/EngineLog.h"
#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/StandinSettings.h"
#include "platform/UrlOpener.h"
#include "engine/JsonNesting.h"

namespace rampline::platform {
namespace {

constexpr const char* kRecord = "remoteConfig";

struct Entry {
  std::string key;
  std::string value;
};

class EntryObject final : public NativeObject {
 public:
  explicit EntryObject(Entry entry) : entry_(std::move(entry)) {}
  std::string GetStringField(std::string_view field) const override {
    if (field == "key") return entry_.key;
    if (field == "value") return entry_.value;
    return {};
  }

 private:
  Entry entry_;
};

// Owns its entries, so a list a caller already holds does not change when a later fetch succeeds.
class EntryList final : public NativeObject {
 public:
  explicit EntryList(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    if (method == "size") return static_cast<std::int64_t>(entries_.size());
    if (method == "get") {
      // A missing or non-integer index becomes -1 and takes the same way out as one past the end:
      // an empty value.
      const std::int64_t i = args.empty() ? -1 : AsInt(args[0], -1);
      if (i < 0 || i >= static_cast<std::int64_t>(entries_.size())) return {};
      return std::shared_ptr<NativeObject>(
          std::make_shared<EntryObject>(entries_[static_cast<std::size_t>(i)]));
    }
    return NativeObject::Call(method, args);
  }

 private:
  std::vector<Entry> entries_;
};

struct Shared {
  std::mutex mutex;
  HttpGet httpGet;
  // Values of the last fetch that succeeded in entries mode. Failed fetches and answers in json
  // mode leave them as they were.
  std::vector<Entry> lastEntries;
};
Shared& TheShared() {
  static Shared shared;
  return shared;
}

void Answer(const char* operation, std::string argument = {}) {
  SendNativeMessage(RemoteConfigStandin::kCallbackObject, operation, std::move(argument));
}

// Keys and values of a JSON object; strings as they are, anything else as its JSON
// text. The parser keeps the last of duplicate keys.
bool EntriesOf(const std::string& text, std::vector<Entry>& out) {
  nlohmann::json parsed = engine::ParseOutsideJson(text);
  // Returns before touching the output, so a rejected text leaves the caller's entries alone.
  if (!parsed.is_object()) return false;
  out.clear();
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    // A string is taken raw because dump would put quotes round it. For example
    // {"a":"x","b":5,"c":[1]} gives a = x, b = 5 and c = [1], all as text.
    out.push_back({it.key(), it->is_string() ? it->get<std::string>() : it->dump()});
  }
  return true;
}

// Turns a fetched text into the answer the settings ask for. In json mode the text is passed on
// unparsed, so even malformed text reaches the receiver; in entries mode it must be a JSON object
// or the fetch fails.
void Deliver(const std::string& source, const std::string& text) {
  const nlohmann::json section = StandinSettings::Section(kRecord);
  const bool asJson = SettingString(section, "answer", "entries") == "json";
  if (asJson) {
    StandinSettings::Record(kRecord, {{"answer", "ConfigJsonReceiver"}, {"source", source},
                                      {"bytes", text.size()}});
    Answer("ConfigJsonReceiver", text);
    return;
  }
  std::vector<Entry> entries;
  if (!EntriesOf(text, entries)) {
    engine::EngineLog::Warning("remote configuration from '" + source +
                               "' is not a JSON object; the fetch fails");
    StandinSettings::Record(kRecord, {{"answer", "OnFetchFailed"}, {"source", source},
                                      {"reason", "not a JSON object"}});
    Answer("OnFetchFailed");
    return;
  }
  {
    // Stored before OnFetchSucceeded is sent, because the receiver answers that message by calling
    // getRemoteConfigs and must find the new values.
    std::lock_guard lock(TheShared().mutex);
    TheShared().lastEntries = entries;
  }
  StandinSettings::Record(kRecord, {{"answer", "OnFetchSucceeded"}, {"source", source},
                                    {"entries", entries.size()}});
  Answer("OnFetchSucceeded");
}

void Fail(const std::string& source, const std::string& reason) {
  engine::EngineLog::Warning("remote configuration fetch from '" + source + "' failed: " + reason);
  StandinSettings::Record(kRecord, {{"answer", "OnFetchFailed"}, {"source", source},
                                    {"reason", reason}});
  Answer("OnFetchFailed");
}

// Checks kind and size before reading, so an oversized file is never loaded. A file of exactly
// 1048576 bytes still passes; one byte more fails.
void FetchFromFile(const std::filesystem::path& file) {
  const std::string source = file.string();
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return Fail(source, "no such file");
  const auto size = std::filesystem::file_size(file, error);
  if (error) return Fail(source, "unreadable");
  if (size > RemoteConfigStandin::kMaxAnswerBytes) return Fail(source, "larger than 1 MiB");
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Catches a file that did not open. Copying through rdbuf leaves the state of the input stream
  // alone, so an empty file is not stopped here.
  if (!in && !in.eof()) return Fail(source, "unreadable");
  Deliver(source, text.str());
}

void FetchFromUrl(const std::string& url) {
  const UrlScheme scheme = ClassifyUrl(url);
  if (scheme != UrlScheme::Http && scheme != UrlScheme::Https) {
    return Fail(url, "only http and https addresses are fetched");
  }
  HttpGet get;
  {
    std::lock_guard lock(TheShared().mutex);
    // Copied so that the client runs without the mutex: if it calls back at once, Deliver locks
    // the same mutex, which would deadlock.
    get = TheShared().httpGet;
  }
  if (!get) return Fail(url, "no HTTP client in this program");
  get(url, [url](HttpAnswer answer) {
    if (!answer.completed) return Fail(url, answer.error.empty() ? "no answer" : answer.error);
    if (answer.status < 200 || answer.status > 299) {
      return Fail(url, "status " + std::to_string(answer.status));
    }
    if (answer.body.size() > RemoteConfigStandin::kMaxAnswerBytes) {
      return Fail(url, "larger than 1 MiB");
    }
    Deliver(url, answer.body);
  });
}

class Bridge final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    if (method == "initialize") {
      // The interval is only recorded, with -1 for a missing or non-integer one; it does not hold
      // back later fetches.
      const std::int64_t interval = args.empty() ? -1 : AsInt(args[0], -1);
      StandinSettings::Record(kRecord, {{"call", "initialize"}, {"minimumFetchInterval", interval}});
      Answer("OnInitializeSucceeded");
      return {};
    }
    if (method == "fetch") {
      StandinSettings::Record(kRecord, {{"call", "fetch"}});
      const StandinOptions& options = StandinSettings::Options();
      const nlohmann::json section = StandinSettings::Section(kRecord);
      // A file given in the options wins over a URL in the settings. With neither, the fetch still
      // succeeds, with no entries.
      if (!options.remoteConfigFile.empty()) {
        FetchFromFile(options.remoteConfigFile);
      } else if (std::string url = SettingString(section, "url", ""); !url.empty()) {
        FetchFromUrl(url);
      } else {
        Deliver("(none)", "{}");  // nothing published: an empty value set
      }
      return {};
    }
    if (method == "getRemoteConfigs") {
      std::lock_guard lock(TheShared().mutex);
      // The list copies the entries while the mutex is held, so a fetch finishing on another
      // thread cannot change them midway.
      return std::shared_ptr<NativeObject>(std::make_shared<EntryList>(TheShared().lastEntries));
    }
    return NativeObject::Call(method, args);
  }
};

class Statics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    if (method == "getInstance") {
      // Made on the first request and kept, so every getInstance answers the same object.
      if (!bridge_) bridge_ = std::make_shared<Bridge>();
      return std::shared_ptr<NativeObject>(bridge_);
    }
    return NativeObject::Call(method, args);
  }

 private:
  std::shared_ptr<Bridge> bridge_;
};

}  // namespace

void RemoteConfigStandin::Install() {
  if (!NativeClasses::Exists(kClassName)) {
    NativeClasses::Register(kClassName, std::make_shared<Statics>());
  }
}

// Counts from the next fetch, as a running one has its own copy. With an empty function, URL
// fetches fail.
void RemoteConfigStandin::SetHttpGet(HttpGet get) {
  std::lock_guard lock(TheShared().mutex);
  TheShared().httpGet = std::move(get);
}

}  // namespace rampline::platform
