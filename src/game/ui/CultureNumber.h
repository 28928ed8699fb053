#pragma once
// Numbers as the player's culture writes them: fixed-point with a given count of
// decimals, the culture's decimal separator and minus sign, no digit grouping.
#include <string>
#include <string_view>

namespace rampline::game {

// `culture` is a culture name ("de-DE", "en_US"); empty means the current culture.
std::string FormatFixed(double value, int decimals, std::string_view culture = {});

}  // namespace rampline::game
