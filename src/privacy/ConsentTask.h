#pragma once
// The asynchronous answers of the consent code: a task completes once, on the main
// thread, with a value or a failure; continuations run when it completes (at once when
// it already has). Routines wait on IsCompleted.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Talvane::Consent {

template <class T>
class Task {
 public:
  Task() : state_(std::make_shared<State>()) {}
  static Task FromResult(T value) {
    Task task;
    task.Complete(std::move(value), nullptr);
    return task;
  }
  static Task FromException(std::exception_ptr failure) {
    Task task;
    task.Complete(std::nullopt, std::move(failure));
    return task;
  }

  bool IsCompleted() const { return state_->completed; }
  bool IsFaulted() const { return state_->completed && state_->failure != nullptr; }
  std::exception_ptr Exception() const { return state_->failure; }
  // The value; rethrows the failure of a faulted task. Only once completed.
  const T& Result() const {
    if (state_->failure) std::rethrow_exception(state_->failure);
    return *state_->value;
  }
  void ContinueWith(std::function<void(const Task&)> continuation) const {
    if (state_->completed) {
      continuation(*this);
      return;
    }
    state_->continuations.push_back(std::move(continuation));
  }

 private:
  template <class>
  friend class TaskCompletionSource;
  struct State {
    bool completed = false;
    std::optional<T> value;
    std::exception_ptr failure;
    std::vector<std::function<void(const Task&)>> continuations;
  };
  // Answers false when the task had completed already (the first answer counts).
  bool Complete(std::optional<T> value, std::exception_ptr failure) {
    if (state_->completed) return false;
    state_->completed = true;
    state_->value = std::move(value);
    state_->failure = std::move(failure);
    auto continuations = std::move(state_->continuations);
    for (auto& continuation : continuations) continuation(*this);
    return true;
  }
  std::shared_ptr<State> state_;
};

template <class T>
class TaskCompletionSource {
 public:
  const Task<T>& task() const { return task_; }
  bool TrySetResult(T value) { return task_.Complete(std::move(value), nullptr); }
  bool TrySetException(std::exception_ptr failure) {
    return task_.Complete(std::nullopt, std::move(failure));
  }

 private:
  Task<T> task_;
};

}  // namespace Talvane::Consent
