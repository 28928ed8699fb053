#pragma once
// The device's installed memory, as the operating system reports it.
#include <cstdint>

namespace rampline::platform {

// Megabytes of system memory; 0 when the system does not say.
int64_t SystemMemoryMegabytes();

}  // namespace rampline::platform
