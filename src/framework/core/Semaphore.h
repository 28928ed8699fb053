#pragma once
// A counting guard: anyone may raise it, and it is unlocked again when every raise has
// been released. Locked and Unlocked fire when the count leaves and reaches zero.
#include "framework/core/Event.h"

namespace Talvane {

class Semaphore {
 public:
  int Value() const { return value_; }
  bool IsLocked() const { return value_ != 0; }
  bool IsUnlocked() const { return value_ == 0; }

  void Raise();
  // At zero, reports the misuse through the exception policy and stays at zero.
  void Release();

  Event<> Locked;
  Event<> Unlocked;

 private:
  int value_ = 0;
};

}  // namespace Talvane
