/*
 * Counts raises and releases; the count is already updated when Locked (0 to 1) or Unlocked (1 to
 * 0) fires.
 */
#include "framework/core/Semaphore.h"

#include "framework/core/Exceptions.h"

namespace Talvane {

void Semaphore::Raise() {
  if (value_++ == 0) Locked();
}

void Semaphore::Release() {
  if (value_ == 0) {
    Exceptions::Throw(
        InvalidOperationException("Semaphore exception: Value is 0 when trying to release"));
    return;
  }
  if (--value_ == 0) Unlocked();
}

}  // namespace Talvane
