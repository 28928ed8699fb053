#pragma once
// For test executables that draw with Mesa's software driver under the leak check. The
// driver keeps some allocations for the life of the process and is unloaded before the
// check runs, which then cannot name it: including this keeps it loaded, and one file of
// the executable hands kMesaLeakSuppressions to the check from its
// `__lsan_default_suppressions`.
#include <dlfcn.h>

namespace rampline::testing {

[[maybe_unused]] inline void* const kPinnedMesaDriver =
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

inline constexpr const char* kMesaLeakSuppressions =
    "leak:libLLVM\nleak:libgallium\nleak:swrast_dri\nleak:libEGL_mesa\nleak:libGLX_mesa\n"
    "leak:libglapi\nleak:libSDL2\nleak:libdbus\nleak:dri\n";

}  // namespace rampline::testing
