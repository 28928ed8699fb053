// The framework's JSON reader and writer against nlohmann-json, on the shipped configuration
// document and on a ~2 MB document of the same shape (services, logger settings, translation
// tables, promotion entries), each pair with its ratio line.
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "framework/core/JsonReader.h"
#include "framework/core/JsonWriter.h"
#include "support/Ratios.h"

namespace {

using Talvane::Serialization::JsonReader;
using Talvane::Serialization::JsonValue;
using Talvane::Serialization::JsonWriter;

// If the file cannot be opened, nothing is copied and the result is an empty string, which
// Documents tests for.
std::string ShippedConfig() {
  std::ifstream in(RAMPLINE_CONTENT_DIR "/config/talvane-config.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A configuration document grown to about `targetBytes`: many languages with translation
// tables (Latin, accented, Arabic and escaped text), logger categories and promotion entries.
std::string LargeConfig(std::size_t targetBytes) {
  // The samples are spliced between JSON quotes as they stand, so they must already be escaped for
  // JSON: the fourth one holds a backslash before each inner quote and a backslash followed by n,
  // not a real line break. The hex escapes are UTF-8 bytes.
  const char* samples[] = {"Tap to start", "Niveau termin\xC3\xA9 !",
                           "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89 "
                           "\xD8\xA7\xD9\x84\xD8\xAA\xD8\xA7\xD9\x84\xD9\x8A",
                           "Get \\\"x2\\\" cash\\n now", "Ges\xC3\xA4ttigt \xE2\x80\x94 weiter"};
  // This piece leaves the root object, the logger object and its customCategories array open. The
  // pieces appended after the loops close them, so brackets must be balanced across the whole
  // function.
  std::string out =
      R"({"servicesFacade":{"initializeCoreAutomatically":true,"waitForRemoteConfig":false,)"
      R"("servicesConfig":{"loggerConfiguratorServiceType":"Talvane.LoggerConfigurator.)"
      R"(LoggerConfiguratorService","frameHostServiceType":"Talvane.FrameHostService"}},)"
      R"("diagnostics":{"throwExceptions":"true"},"logger":{"releaseBuildFilterSettings":)"
      R"({"outputType":"Talvane.FilteredLogger.Output.EngineOutput","typeFilter":6,)"
      R"("autogenerateCategories":true},"customCategories":[)";
  for (int i = 0; i < 200; ++i) {
    // JSON allows no trailing comma, so the comma goes before each element except the first.
    if (i) out += ',';
    // Entry 3 gets typeFilter 3 and enabled false, entry 4 gets typeFilter 4 and enabled true: the
    // filter cycles through 0 to 7 and every third entry is disabled.
    out += R"({"name":"Category)" + std::to_string(i) + R"(","typeFilter":)" +
           std::to_string(i % 8) + R"(,"enabled":)" + (i % 3 ? "true" : "false") + "}";
  }
  out += R"(]},"CrossPromo":{"refreshInterval":3600.5,"ads":[)";
  for (int i = 0; i < 400; ++i) {
    if (i) out += ',';
    // to_string prints a double with six decimals, so entry 3 has the weight 0.375000 and the
    // parsers get real fractions to convert.
    out += R"({"id":)" + std::to_string(100000 + i) + R"(,"weight":)" + std::to_string(0.125 * i) +
           R"(,"url":"https://promo.example.org/c/)" + std::to_string(i) +
           R"(.mp4","tags":["a","b",null]})";
  }
  out += R"(]},"localization":{"languageTranslationsCollection":[)";
  int language = 0;
  // The size is checked once per language, so the result passes the target by up to one table of
  // 500 keys. The categories and ads alone exceed 16 KiB, so for that target no language is added
  // and the array stays empty, which is still valid JSON.
  while (out.size() < targetBytes) {
    if (language) out += ',';
    out += R"({"language":"lang)" + std::to_string(language) + R"(","translations":{)";
    for (int key = 0; key < 500; ++key) {
      if (key) out += ',';
      // Adding the language number shifts the samples from table to table: key_0 is "Tap to start"
      // in lang0 and the accented French text in lang1.
      out += "\"key_" + std::to_string(key) + "\":\"" + samples[(key + language) % 5] + "\"";
    }
    out += "}}";
    ++language;
  }
  out += "]}}";
  return out;
}

// The map is built once and not changed afterwards, so pointers to its strings stay valid for the
// registered benchmarks.
const std::map<std::string, std::string>& Documents() {
  static const std::map<std::string, std::string> documents = [] {
    std::map<std::string, std::string> d;
    std::string shipped = ShippedConfig();
    if (shipped.empty()) shipped = LargeConfig(16 * 1024);  // not shipped yet: a small one
    d["config"] = std::move(shipped);
    d["large"] = LargeConfig(2 * 1024 * 1024);
    return d;
  }();
  return documents;
}

// The result is destroyed inside the iteration, so releasing the parsed tree is timed along with
// building it; ReadPeer works the same way.
void ReadOurs(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto result = JsonReader::Parse(text);
    // Our parser hands failure back in the result, and the error is read only when Ok() is false.
    if (!result.Ok()) state.SkipWithError(result.error->ToString().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadPeer(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    // With its default arguments this parser throws on malformed text, so there is no result to
    // test.
    auto document = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void WriteOurs(benchmark::State& state, const std::string& text) {
  // Parsing happens once, ahead of the loop, so only writing is measured.
  const JsonValue document = JsonReader::Parse(text).value;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = JsonWriter::Write(document);
    // The rate is based on the text produced, not the text read: the input may hold whitespace or
    // number spellings that the writer does not reproduce.
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void WritePeer(benchmark::State& state, const std::string& text) {
  const nlohmann::json document = nlohmann::json::parse(text);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // dump() without arguments writes the compact form, with no indentation or line breaks.
    std::string out = document.dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// Each pair is registered for both documents, with its ratio line.
const bool kRegistered = [] {
  for (const auto& [name, text] : Documents()) {
    // The lambdas run long after this loop has ended, so they capture a pointer by value. It
    // points into the static map, whereas `text` is a structured binding, which C++17 does not let
    // a lambda capture.
    const std::string* document = &text;
    const std::string size = " (" + std::to_string(text.size()) + " bytes)";
    benchmark::RegisterBenchmark(("read/" + name + "/ours").c_str(),
                                 [document](benchmark::State& s) { ReadOurs(s, *document); });
    benchmark::RegisterBenchmark(("read/" + name + "/nlohmann").c_str(),
                                 [document](benchmark::State& s) { ReadPeer(s, *document); });
    benchmark::RegisterBenchmark(("write/" + name + "/ours").c_str(),
                                 [document](benchmark::State& s) { WriteOurs(s, *document); });
    benchmark::RegisterBenchmark(("write/" + name + "/nlohmann").c_str(),
                                 [document](benchmark::State& s) { WritePeer(s, *document); });
    for (const char* operation : {"read", "write"}) {
      // This rebuilds the names registered above, for example read/config/ours and
      // read/config/nlohmann; a change to either spelling must be made in both places.
      const std::string prefix = std::string(operation) + "/" + name + "/";
      rampline::bench::DeclareRatio(std::string("JSON ") + operation + " " + name + size,
                                    prefix + "ours", prefix + "nlohmann");
    }
  }
  return true;
}();

}  // namespace
