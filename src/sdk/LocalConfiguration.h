#pragma once
// The SDK's local configuration: the property list "Android/AndroidConfiguration"
// shipped in content/, read once at start-up into string keys and the string form of
// each value. A list that is malformed or whose root is not a dictionary reads as
// none (one error line); callers then find every key absent.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rampline::sdk {

class LocalConfiguration {
 public:
  // The property list's content path, relative to the content folder.
  static constexpr const char* kResourcePath = "Android/AndroidConfiguration.plist";

  // Parses XML or binary property-list text; none with an error line when it is not
  // a dictionary. Booleans read "true"/"false", numbers in their shortest form, dates
  // and data as nothing (absent).
  static std::optional<LocalConfiguration> Parse(std::string_view text);
  // Reads and parses `file`; a missing file is the same error as a malformed one.
  static std::optional<LocalConfiguration> Load(const std::string& file);

  // The value's string form; none when absent.
  std::optional<std::string> Find(std::string_view key) const;
  bool Contains(std::string_view key) const { return Find(key).has_value(); }
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace rampline::sdk
