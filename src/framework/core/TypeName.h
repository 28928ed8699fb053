#pragma once
// Dotted full names of C++ types and functions, the names that configuration
// documents, the type registry and logger categories use:
// Talvane::FilteredLogger::Output::EngineOutput is "Talvane.FilteredLogger.Output.EngineOutput".
#include <string>
#include <string_view>

namespace Talvane {

// "A::B::C<int>" -> "A.B.C": template arguments and anonymous namespaces are dropped
// (kept, as written, with `keepTemplateArguments`: registry names must stay distinct).
std::string DottedName(std::string_view cppName, bool keepTemplateArguments = false);

// The dotted "Namespace.Type.Method" of a compiler function signature as given by
// std::source_location::function_name() ("void A::B::C::D(int) const" -> "A.B.C.D").
// Lambdas name their enclosing function.
std::string DottedFunctionName(std::string_view signature);

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
  std::string_view pretty = __PRETTY_FUNCTION__;
  std::size_t start = pretty.find("T = ") + 4;
  std::size_t end = pretty.find_first_of(";]", start);
  return pretty.substr(start, end - start);
}
}  // namespace detail

template <class T>
const std::string& TypeName() {
  static const std::string name = DottedName(detail::RawTypeName<T>(), true);
  return name;
}

}  // namespace Talvane
