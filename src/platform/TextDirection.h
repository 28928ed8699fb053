#pragma once
// A text's base direction as a native view would lay it out: the direction of its first
// strongly directional character (Hebrew and Arabic letters read right to left); a text
// without one reads left to right.
#include <string>

namespace rampline::platform {

bool ReadsRightToLeft(const std::string& utf8);

}  // namespace rampline::platform
