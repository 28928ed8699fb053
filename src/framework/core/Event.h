#pragma once
// A multicast event: any number of listeners, called in subscription order.
// Subscribing and unsubscribing replace an immutable listener list (copy on write), so
// an event may be raised on one thread while another thread changes its listeners, and
// a listener may unsubscribe itself while the event runs. The lock guards only the
// list pointer, never a call.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Talvane {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using Token = int;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  Token Subscribe(Listener listener) {
    Token token = nextToken_.fetch_add(1, std::memory_order_relaxed);
    auto shared = std::make_shared<Listener>(std::move(listener));
    std::lock_guard lock(mutex_);
    auto next = std::make_shared<List>(listeners_ ? *listeners_ : List{});
    next->push_back({token, std::move(shared)});
    listeners_ = std::move(next);
    return token;
  }

  // Answers whether a listener was removed.
  bool Unsubscribe(Token token) {
    std::shared_ptr<const List> old;
    std::lock_guard lock(mutex_);
    if (!listeners_) return false;
    auto next = std::make_shared<List>();
    for (const auto& entry : *listeners_) {
      if (entry.first != token) next->push_back(entry);
    }
    if (next->size() == listeners_->size()) return false;
    old = std::exchange(listeners_, std::move(next));
    return true;
  }

  void Clear() {
    std::shared_ptr<const List> old;
    std::lock_guard lock(mutex_);
    old = std::exchange(listeners_, nullptr);
  }
  bool Empty() const {
    auto current = Current();
    return !current || current->empty();
  }

  // Listeners added while the event runs are called from the next raise on.
  void operator()(Args... args) const {
    auto current = Current();
    if (!current) return;
    for (const auto& entry : *current) (*entry.second)(args...);
  }

 private:
  using List = std::vector<std::pair<Token, std::shared_ptr<Listener>>>;
  std::shared_ptr<const List> Current() const {
    std::lock_guard lock(mutex_);
    return listeners_;
  }

  mutable std::mutex mutex_;
  std::shared_ptr<const List> listeners_;
  std::atomic<Token> nextToken_{1};
};

}  // namespace Talvane
