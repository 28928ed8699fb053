#include "sdk/ParameterOverrides.h"

#include "sdk/ParameterReads.h"

namespace rampline::sdk {
namespace {
// Main thread only, as every configuration read is.
std::map<std::string, std::string, std::less<>>& Values() {
  static std::map<std::string, std::string, std::less<>> values;
  return values;
}
}  // namespace

void ParameterOverrides::Set(std::string_view key, std::string value) {
  Values().insert_or_assign(std::string(key), std::move(value));
  // GetParameter keeps its answers until they may have changed: an override changes one.
  ParameterReads::AnswersChanged();
}

void ParameterOverrides::Clear(std::string_view key) {
  if (auto it = Values().find(key); it != Values().end()) {
    Values().erase(it);
    ParameterReads::AnswersChanged();
  }
}

void ParameterOverrides::ClearAll() {
  Values().clear();
  ParameterReads::AnswersChanged();
}

std::optional<std::string_view> ParameterOverrides::Find(std::string_view key) {
  const auto& values = Values();
  if (values.empty()) return std::nullopt;
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return std::string_view(it->second);
}

const std::map<std::string, std::string, std::less<>>& ParameterOverrides::All() { return Values(); }

}  // namespace rampline::sdk
