#include "platform/ApplicationInfo.h"

namespace rampline::platform {
namespace {

std::string& Identifier() {
  static std::string identifier = kDefaultApplicationIdentifier;
  return identifier;
}

}  // namespace

const std::string& ApplicationIdentifier() { return Identifier(); }

void SetApplicationIdentifier(std::string identifier) { Identifier() = std::move(identifier); }

}  // namespace rampline::platform
