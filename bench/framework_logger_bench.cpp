// The framework logger against spdlog: a call that no output accepts (it must not
// allocate and should cost a few nanoseconds), and an accepted call written to a file.
// The ratio benchmark times both loggers in the same iteration and reports ours/peer.
#include <benchmark/benchmark.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"
#include "support/UniqueTempDir.h"

// The counting operator new below is backed by malloc; the compiler cannot see that the
// matching operator delete frees with free, and warns at every inlined delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include "support/Ratios.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

// Counts every allocation, so the rejected call can show that it makes none.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace Talvane::FilteredLogger;

// The log files of this run, in a folder of its own.
const std::filesystem::path& BenchDir() {
  static const rampline::testing::UniqueTempDir dir("rampline-bench-logs");
  return dir.path();
}

// A sink writing one line per message to a file, as spdlog's basic file sink does.
class FileOutput : public ILoggerOutput {
 public:
  static std::string& PathName() {
    static std::string path = (BenchDir() / "ours.log").string();
    return path;
  }
  FileOutput() : file_(std::fopen(PathName().c_str(), "w")) {}
  ~FileOutput() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  void Log(std::string_view message, std::uint32_t priority, Severity severity,
           const LogContext&) override {
    Log(message, priority, severity);
  }
  void Log(std::string_view message, std::uint32_t, Severity) override {
    // One write per line keeps lines whole, as the peer's sink mutex does.
    char buffer[256];
    if (message.size() < sizeof buffer) {
      std::memcpy(buffer, message.data(), message.size());
      buffer[message.size()] = '\n';
      std::fwrite(buffer, 1, message.size() + 1, file_);
      return;
    }
    std::string line(message);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
  }

 private:
  std::FILE* file_;
};

class BenchConfig : public ILoggerOutputConfig {
 public:
  BenchConfig(const Talvane::TypeInfo* output, Severity filter)
      : output_(output), filter_(filter) {}
  const std::vector<CategoryConfig>* Categories() override { return nullptr; }
  Severity TypeFilter() const override { return filter_; }
  const Talvane::TypeInfo* OutputProviderType() const override { return output_; }
  bool DisableBuiltInOutput() const override { return true; }

 private:
  const Talvane::TypeInfo* output_;
  Severity filter_;
};

const Talvane::TypeInfo* FileOutputType() {
  static const Talvane::TypeInfo* type =
      &Talvane::ReflectionUtility::Register<FileOutput, ILoggerOutput>();
  return type;
}

// The process-wide logger with warnings and errors to the file: info is rejected.
void UseFileOutput() {
  static bool done = [] {
    Log::AddConfig(
        std::make_shared<BenchConfig>(FileOutputType(), Severity::Warning | Severity::Error));
    return true;
  }();
  (void)done;
}

std::shared_ptr<spdlog::logger> Peer() {
  static std::shared_ptr<spdlog::logger> peer = [] {
    auto path = (BenchDir() / "spdlog.log").string();
    auto logger = spdlog::basic_logger_mt("bench", path, true);
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::warn);
    return logger;
  }();
  return peer;
}

const std::string kName = "stage_7";

void BM_RejectedFormatCall(benchmark::State& state) {
  UseFileOutput();
  int value = 42;
  long long before = allocations.load();
  for (auto _ : state) {
    Log::InfoFormat("value {0} of {1} at {2}", value, kName, 0.5);
    benchmark::DoNotOptimize(value);
  }
  state.counters["allocs/call"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RejectedFormatCall);

void BM_RejectedFormatCall_spdlog(benchmark::State& state) {
  auto peer = Peer();
  int value = 42;
  long long before = allocations.load();
  for (auto _ : state) {
    peer->info("value {} of {} at {}", value, kName, 0.5);
    benchmark::DoNotOptimize(value);
  }
  state.counters["allocs/call"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RejectedFormatCall_spdlog);

void BM_AcceptedFileCall(benchmark::State& state) {
  UseFileOutput();
  int value = 42;
  for (auto _ : state) Log::WarningFormat("value {0} of {1} at {2}", value, kName, 0.5);
}
BENCHMARK(BM_AcceptedFileCall);

void BM_AcceptedFileCall_spdlog(benchmark::State& state) {
  auto peer = Peer();
  int value = 42;
  for (auto _ : state) peer->warn("value {} of {} at {}", value, kName, 0.5);
}
BENCHMARK(BM_AcceptedFileCall_spdlog);

// Both loggers in one iteration, so the ratio comes from the same run and conditions.
void BM_AcceptedFileCallRatio(benchmark::State& state) {
  UseFileOutput();
  auto peer = Peer();
  constexpr int kBatch = 1000;
  int value = 42;
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
      Log::WarningFormat("value {0} of {1} at {2}", value, kName, 0.5);
    auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i) peer->warn("value {} of {} at {}", value, kName, 0.5);
    auto end = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double, std::nano>(middle - start).count();
    theirs += std::chrono::duration<double, std::nano>(end - middle).count();
  }
  double calls = static_cast<double>(state.iterations()) * kBatch;
  state.counters["ours_ns"] = ours / calls;
  state.counters["spdlog_ns"] = theirs / calls;
  state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_AcceptedFileCallRatio);

RAMPLINE_BENCH_RATIO("log call below the level", "BM_RejectedFormatCall",
                     "BM_RejectedFormatCall_spdlog");
RAMPLINE_BENCH_RATIO("log call to a file", "BM_AcceptedFileCall", "BM_AcceptedFileCall_spdlog");

}  // namespace
