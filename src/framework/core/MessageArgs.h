#pragma once
// A deferred formatted message: the format and references to its arguments, turned
// into text only when an output accepts the message. Never stored past the log call.
// Placeholders are composite: "{0}", "{1,8}" (right-aligned in 8), "{0,-8}", "{{" and "}}".
#include <concepts>
#include <cstdint>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Talvane::FilteredLogger {

// A failure to format (bad placeholder); raised to the caller of the log call.
class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A type-erased reference to one format argument; appends the argument's text.
class FormatArg {
 public:
  FormatArg() = default;

  template <class T>
  FormatArg(const T& value)  // NOLINT: implicit by design, built at the call site
      : object_(&value), append_(&AppendValue<T>) {}

  void AppendTo(std::string& out) const {
    if (append_ != nullptr) append_(out, object_);
  }

 private:
  template <class T>
  static void AppendValue(std::string& out, const void* object);

  const void* object_ = nullptr;
  void (*append_)(std::string&, const void*) = nullptr;
};

void AppendText(std::string& out, bool value);
void AppendText(std::string& out, char value);
void AppendText(std::string& out, long long value);
void AppendText(std::string& out, unsigned long long value);
void AppendText(std::string& out, double value);
void AppendText(std::string& out, float value);

template <class T>
void FormatArg::AppendValue(std::string& out, const void* object) {
  const T& value = *static_cast<const T*>(object);
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, char> || std::is_same_v<T, float> ||
                std::is_same_v<T, double>) {
    AppendText(out, value);
  } else if constexpr (std::is_enum_v<T>) {
    AppendText(out, static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    AppendText(out, static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    AppendText(out, static_cast<unsigned long long>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendText(out, static_cast<double>(value));
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out += std::string_view(value);
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    if (value == nullptr) {
      out += "null";
    } else {
      std::ostringstream text;
      text << static_cast<const void*>(value);
      out += text.str();
    }
  } else {
    std::ostringstream text;
    text << value;
    out += text.str();
  }
}

struct MessageArgs {
  static constexpr std::int16_t kParametersArray = 0x7FFF;

  std::string_view format;
  FormatArg arg1, arg2, arg3;
  std::int16_t argsCount = 0;
  std::span<const FormatArg> parameters;

  // 1 to 3: that many single arguments; kParametersArray: `parameters`; anything else
  // gives the format unchanged.
  std::string GetMessage() const;
  // The same text, appended to `out` (the logger reuses one buffer per thread).
  void AppendMessage(std::string& out) const;
};

// Formats `format` with `args`; throws FormatException on a bad placeholder.
std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);
void AppendComposite(std::string& out, std::string_view format, std::span<const FormatArg> args);

}  // namespace Talvane::FilteredLogger
