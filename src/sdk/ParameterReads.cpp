/*
 * Keeps the latest value and origin noted for each parameter key, and a generation number that
 * tells holders of kept answers when to ask again. The mutex guards the table and its count; the
 * generation is a separate atomic, so checking it takes no lock.
 */
#include "sdk/ParameterReads.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace rampline::sdk {
namespace {

// Being transparent, together with std::equal_to<>, it lets Note look up a string_view without
// building a string.
struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
struct Answer {
  std::string value;
  std::string origin;
};
struct State {
  std::mutex mutex;
  std::unordered_map<std::string, Answer, Hash, std::equal_to<>> reads;
  std::size_t recordings = 0;
};
std::atomic<std::uint64_t> gGeneration{1};
State& TheState() {
  static State state;
  return state;
}

}  // namespace

void ParameterReads::Note(std::string_view key, std::string_view value, std::string_view origin) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  // Counts every call, repeats included: the same key noted three times gives 3 recordings and one
  // entry.
  ++state.recordings;
  auto it = state.reads.find(key);
  if (it == state.reads.end()) {
    state.reads.emplace(std::string(key), Answer{std::string(value), std::string(origin)});
    return;
  }
  if (it->second.value != value) it->second.value.assign(value);
  if (it->second.origin != origin) it->second.origin.assign(origin);
}

std::vector<ParameterRead> ParameterReads::All() {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  std::vector<ParameterRead> out;
  for (const auto& [key, answer] : state.reads) out.push_back({key, answer.value, answer.origin});
  // The table has no order of its own, so sorting by key keeps the list stable between calls.
  std::sort(out.begin(), out.end(),
            [](const ParameterRead& a, const ParameterRead& b) { return a.key < b.key; });
  return out;
}

void ParameterReads::Clear() {
  {
    std::lock_guard lock(TheState().mutex);
    TheState().reads.clear();
    TheState().recordings = 0;
  }
  AnswersChanged();
}

std::uint64_t ParameterReads::Generation() { return gGeneration.load(std::memory_order_acquire); }

void ParameterReads::AnswersChanged() { gGeneration.fetch_add(1, std::memory_order_acq_rel); }

std::size_t ParameterReads::Recordings() {
  std::lock_guard lock(TheState().mutex);
  return TheState().recordings;
}

}  // namespace rampline::sdk
