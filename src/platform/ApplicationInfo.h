#pragma once
// Who the installed application is: its package identifier, used for the store
// page link. The desktop build answers the game's own identifier; a packaged build
// sets the identifier it was installed under.
#include <string>

namespace rampline::platform {

inline constexpr const char* kDefaultApplicationIdentifier = "com.rampline.carstunt";
inline constexpr const char* kDefaultApplicationVersion = "1.0.0";

const std::string& ApplicationIdentifier();
void SetApplicationIdentifier(std::string identifier);
// The installed version ("1.4.2"), as the store knows it.
const std::string& ApplicationVersion();
void SetApplicationVersion(std::string version);

}  // namespace rampline::platform
