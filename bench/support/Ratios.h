#pragma once
// Pairs of benchmarks, ours and its peer, measured in the same run. The benchmarks'
// shared main prints one line per pair after the run:
//
//   ratio LABEL: ours/peer = R (ours T us, peer T us)
//
// R is ours' time per iteration over the peer's, so below 1 is faster than the peer
// and the line reads the same from run to run whatever the machine's speed. Declare a
// pair at namespace scope beside the two benchmarks:
//
//   RAMPLINE_BENCH_RATIO("GetParameter, 200 keys", "GetParameter/ours", "GetParameter/peer");
#include <string>
#include <vector>

namespace rampline::bench {

struct RatioPair {
  std::string label;
  std::string ours;  // benchmark names with their arguments, without "/min_time:…"
  std::string peer;
};

// Adds a pair; returns true so that it can initialise a static.
bool DeclareRatio(std::string label, std::string ours, std::string peer);
const std::vector<RatioPair>& DeclaredRatios();

}  // namespace rampline::bench

#define RAMPLINE_BENCH_RATIO_JOIN2(a, b) a##b
#define RAMPLINE_BENCH_RATIO_JOIN(a, b) RAMPLINE_BENCH_RATIO_JOIN2(a, b)
#define RAMPLINE_BENCH_RATIO(label, ours, peer)                                    \
  [[maybe_unused]] static const bool RAMPLINE_BENCH_RATIO_JOIN(kRatio, __LINE__) = \
      ::rampline::bench::DeclareRatio(label, ours, peer)
