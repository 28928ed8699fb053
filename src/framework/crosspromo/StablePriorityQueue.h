#pragma once
// A priority queue with float priorities, lowest value first and first in, first out
// among equal values, whose entries can be found and re-prioritised. An entry keeps its
// place in arrival order when its priority changes. Not thread-safe; the owner locks.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace Talvane::CrossPromo {

template <class T>
class StablePriorityQueue {
 public:
  // An item already queued only changes its priority.
  void Enqueue(const T& item, float priority) {
    if (Contains(item)) {
      UpdatePriority(item, priority);
      return;
    }
    const std::uint64_t order = nextOrder_++;
    order_.emplace(Key{priority, order, item});
    index_.emplace(item, Key{priority, order, item});
  }

  // The lowest-value item, removed; none when empty.
  std::optional<T> Dequeue() {
    if (order_.empty()) return std::nullopt;
    auto first = order_.begin();
    T item = std::get<2>(*first);
    order_.erase(first);
    index_.erase(item);
    return item;
  }

  bool Contains(const T& item) const { return index_.count(item) != 0; }
  std::optional<float> GetPriority(const T& item) const {
    auto it = index_.find(item);
    if (it == index_.end()) return std::nullopt;
    return std::get<0>(it->second);
  }
  // Answers false when the item is not queued.
  bool UpdatePriority(const T& item, float priority) {
    auto it = index_.find(item);
    if (it == index_.end()) return false;
    order_.erase(it->second);
    std::get<0>(it->second) = priority;
    order_.insert(it->second);
    return true;
  }
  void Clear() {
    order_.clear();
    index_.clear();
  }
  std::size_t Count() const { return order_.size(); }
  bool Empty() const { return order_.empty(); }

 private:
  using Key = std::tuple<float, std::uint64_t, T>;
  struct ByPriorityThenArrival {
    bool operator()(const Key& a, const Key& b) const {
      if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
      return std::get<1>(a) < std::get<1>(b);
    }
  };
  std::set<Key, ByPriorityThenArrival> order_;
  std::map<T, Key> index_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace Talvane::CrossPromo
