#pragma once
// Calls into the platform's native classes by class and method name, as the SDK makes
// them on a phone. Each native class this desktop build knows is one of our stand-ins,
// registered under the class name the calling code uses. A call to a class nobody
// registered logs a warning and answers nothing, as a missing class would.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rampline::platform {

class NativeObject;

// A bundle of text values, in the order given (a push message's extras).
using NativeBundle = std::vector<std::pair<std::string, std::string>>;
// A value of a typed bundle: text, a whole number or a double, as the caller gave it.
using NativeParameterValue = std::variant<std::string, std::int64_t, double>;
// A bundle of typed values, in the order given (analytics event parameters).
using NativeParameters = std::vector<std::pair<std::string, NativeParameterValue>>;
using NativeValue = std::variant<std::monostate, bool, std::int64_t, double, std::string,
                                 NativeBundle, NativeParameters, std::shared_ptr<NativeObject>>;
using NativeArgs = std::vector<NativeValue>;

// An object of a native class: methods by name, and string fields by name.
class NativeObject {
 public:
  virtual ~NativeObject() = default;
  virtual NativeValue Call(std::string_view method, const NativeArgs& args);
  virtual std::string GetStringField(std::string_view field) const;
};

class NativeClasses {
 public:
  // `statics` answers the class's static calls.
  static void Register(std::string className, std::shared_ptr<NativeObject> statics);
  static void Unregister(std::string_view className);
  static bool Exists(std::string_view className);
  // The class's statics object (its static calls and string fields); null when unknown.
  static std::shared_ptr<NativeObject> Find(std::string_view className);
  static NativeValue CallStatic(std::string_view className, std::string_view method,
                                const NativeArgs& args = {});
};

// Typed reads of an answer; the fallback when the value has another type.
std::int64_t AsInt(const NativeValue& value, std::int64_t fallback = 0);
bool AsBool(const NativeValue& value, bool fallback = false);
std::string AsString(const NativeValue& value);
std::shared_ptr<NativeObject> AsObject(const NativeValue& value);

}  // namespace rampline::platform
