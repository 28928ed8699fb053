#pragma once
// A non-owning reference to a callback that builds a message's text; it is called only
// when an output accepts the message, and never outlives the log call.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace Talvane::FilteredLogger {

class MessageBuilder {
 public:
  template <class F>
  requires(std::is_invocable_r_v<std::string, F&> &&
           !std::is_same_v<std::remove_cvref_t<F>, MessageBuilder>)
      MessageBuilder(F&& callback)  // NOLINT: implicit so any lambda can be passed
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callback)))),
        call_([](void* object) -> std::string {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object));
        }) {}

  std::string operator()() const { return call_(object_); }

 private:
  void* object_;
  std::string (*call_)(void*);
};

}  // namespace Talvane::FilteredLogger
