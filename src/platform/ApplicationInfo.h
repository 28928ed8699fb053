#pragma once
// Who the installed application is: its package identifier, used for the store
// page link. The desktop build answers the game's own identifier; a packaged build
// sets the identifier it was installed under.
#include <string>

namespace rampline::platform {

inline constexpr const char* kDefaultApplicationIdentifier = "com.rampline.carstunt";

const std::string& ApplicationIdentifier();
void SetApplicationIdentifier(std::string identifier);

}  // namespace rampline::platform
