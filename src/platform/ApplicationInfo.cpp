/*
 * Holds the process-wide package identifier and version, each starting at its default until a
 * setter replaces it.
 */
#include "platform/ApplicationInfo.h"

namespace rampline::platform {
namespace {

std::string& Identifier() {
  static std::string identifier = kDefaultApplicationIdentifier;
  return identifier;
}

std::string& Version() {
  static std::string version = kDefaultApplicationVersion;
  return version;
}

}  // namespace

// The reference is bound to the stored string itself, so a later set shows through it.
const std::string& ApplicationVersion() { return Version(); }

void SetApplicationVersion(std::string version) { Version() = std::move(version); }

const std::string& ApplicationIdentifier() { return Identifier(); }

void SetApplicationIdentifier(std::string identifier) { Identifier() = std::move(identifier); }

}  // namespace rampline::platform
