// The main of every benchmark program: Google Benchmark's usual run and console table,
// then one ratio line per declared pair (support/Ratios.h). A pair whose benchmark did
// not run says so on its line, with the benchmark's own error, so a failure to start
// shows in the summary instead of vanishing from it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/Ratios.h"

namespace rampline::bench {

namespace {

std::vector<RatioPair>& Pairs() {
  static std::vector<RatioPair> pairs;
  return pairs;
}

struct Outcome {
  std::vector<double> microseconds;  // per iteration, one per repetition
  std::string error;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the tables go to files and the ratio lines to grep.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      // The name with its arguments, without the run's own settings (min_time …).
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      Outcome& outcome = outcomes_[name];
      if (run.error_occurred) {
        outcome.error = run.error_message;
      } else {
        outcome.microseconds.push_back(run.GetAdjustedRealTime() * MicrosecondsPer(run.time_unit));
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints the lines; the number of pairs that could not be measured.
  int PrintRatios() const {
    int missing = 0;
    for (const RatioPair& pair : DeclaredRatios()) {
      // Both left out by a --benchmark_filter: nothing to say.
      if (!outcomes_.contains(pair.ours) && !outcomes_.contains(pair.peer)) continue;
      std::string why;
      const double ours = Median(pair.ours, why);
      const double peer = Median(pair.peer, why);
      if (!why.empty() || peer <= 0.0) {
        std::printf("ratio %s: not measured (%s)\n", pair.label.c_str(),
                    why.empty() ? "the peer took no time" : why.c_str());
        ++missing;
        continue;
      }
      std::printf("ratio %s: ours/peer = %.2f (ours %.4g us, peer %.4g us)\n", pair.label.c_str(),
                  ours / peer, ours, peer);
    }
    std::fflush(stdout);
    return missing;
  }

 private:
  static double MicrosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1e-3;
      case benchmark::kMicrosecond:
        return 1.0;
      case benchmark::kMillisecond:
        return 1e3;
      case benchmark::kSecond:
        return 1e6;
    }
    return 1.0;
  }

  double Median(const std::string& name, std::string& why) const {
    auto it = outcomes_.find(name);
    if (it == outcomes_.end()) {
      if (why.empty()) why = name + " did not run";
      return 0.0;
    }
    if (!it->second.error.empty() || it->second.microseconds.empty()) {
      if (why.empty()) why = name + ": " + it->second.error;
      return 0.0;
    }
    std::vector<double> values = it->second.microseconds;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

  std::map<std::string, Outcome> outcomes_;
};

}  // namespace

bool DeclareRatio(std::string label, std::string ours, std::string peer) {
  Pairs().push_back({std::move(label), std::move(ours), std::move(peer)});
  return true;
}

const std::vector<RatioPair>& DeclaredRatios() { return Pairs(); }

}  // namespace rampline::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  rampline::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
