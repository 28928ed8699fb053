#pragma once
// Multicast event. Subscribers may subscribe or unsubscribe while the event is
// raised (the raise walks a snapshot); changes build a new list and swap it in, so
// subscription is safe from any thread. The swap and the snapshot take a short lock
// rather than an atomic shared pointer: the standard library's atomic shared pointer
// locks in a way the thread sanitizer cannot see, which would hide real races.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace rampline::engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  Event() : list_(std::make_shared<const List>()) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Returns a token for Unsubscribe.
  int Subscribe(Listener listener) {
    const int token = nextToken_.fetch_add(1);
    Update([&](List& list) { list.emplace_back(token, std::move(listener)); });
    return token;
  }
  void Unsubscribe(int token) {
    Update([&](List& list) {
      std::erase_if(list, [token](const auto& entry) { return entry.first == token; });
    });
  }
  void Clear() {
    Update([](List& list) { list.clear(); });
  }
  std::size_t Count() const { return Snapshot()->size(); }

  void Raise(Args... args) const {
    const std::shared_ptr<const List> snapshot = Snapshot();
    for (const auto& entry : *snapshot) entry.second(args...);
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

 private:
  using List = std::vector<std::pair<int, Listener>>;

  std::shared_ptr<const List> Snapshot() const {
    std::lock_guard lock(mutex_);
    return list_;
  }

  template <class Change>
  void Update(Change change) {
    std::shared_ptr<const List> old;  // released after the lock, outside any listener
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(*list_);
    change(*next);
    old = std::exchange(list_, std::move(next));
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  std::atomic<int> nextToken_{1};
};

}  // namespace rampline::engine
