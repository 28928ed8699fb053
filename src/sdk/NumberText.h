#pragma once
// Whole numbers in remote and local parameter text: decimal digits with an
// optional sign, surrounding blanks allowed, nothing else. Out of the int range
// does not parse.
#include <optional>
#include <string_view>

namespace rampline::sdk {

std::optional<int> TryParseInt(std::string_view text);

}  // namespace rampline::sdk

namespace rampline::sdk {

// A finite decimal number ("12.5", "-3", "1e2"), surrounding blanks allowed; "nan"
// and "inf" do not parse. The point is the decimal separator in every locale.
std::optional<float> TryParseFloat(std::string_view text);

}  // namespace rampline::sdk
