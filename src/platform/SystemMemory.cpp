/*
 * Multiplies the number of physical pages by the page size, widened to 64 bits before the
 * multiplication.
 */
#include "platform/SystemMemory.h"

#include <unistd.h>

namespace rampline::platform {

int64_t SystemMemoryMegabytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
}

}  // namespace rampline::platform
