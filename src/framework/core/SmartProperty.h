#pragma once
// An observable value: setting a different value raises the change events.
#include <utility>

#include "framework/core/Event.h"

namespace Talvane {

template <class T>
class SmartProperty {
 public:
  SmartProperty() = default;
  explicit SmartProperty(T value) : value_(std::move(value)) {}
  SmartProperty(const SmartProperty&) = delete;
  SmartProperty& operator=(const SmartProperty&) = delete;

  const T& Value() const { return value_; }
  void SetValue(T value) { Update(std::move(value)); }

  // Answers whether the value changed (and the events were raised).
  bool Update(T value) {
    if (value == value_) return false;
    T old = std::exchange(value_, std::move(value));
    ValueChanged(value_);
    ValueChangedFrom(old, value_);
    Changed();
    return true;
  }

  Event<const T&> ValueChanged;
  Event<const T&, const T&> ValueChangedFrom;  // (old, new)
  Event<> Changed;

 private:
  T value_{};
};

}  // namespace Talvane
