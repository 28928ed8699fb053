#pragma once
// Multicast event. Subscribers may subscribe or unsubscribe while the event is
// raised (the raise walks a snapshot); the list is swapped by compare-and-swap,
// so subscription is safe from any thread.
#include <atomic>
#include <functional>
#include <memory>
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
    // A lost compare-and-swap runs the change again, so each attempt copies the listener.
    Update([&](List& list) { list.emplace_back(token, listener); });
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
  std::size_t Count() const { return list_.load()->size(); }

  void Raise(Args... args) const {
    const std::shared_ptr<const List> snapshot = list_.load();
    for (const auto& entry : *snapshot) entry.second(args...);
  }
  void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

 private:
  using List = std::vector<std::pair<int, Listener>>;

  template <class Change>
  void Update(Change change) {
    std::shared_ptr<const List> current = list_.load();
    for (;;) {
      auto next = std::make_shared<List>(*current);
      change(*next);
      std::shared_ptr<const List> desired = std::move(next);
      if (list_.compare_exchange_weak(current, desired)) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
  std::atomic<int> nextToken_{1};
};

}  // namespace rampline::engine
