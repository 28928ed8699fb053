#include "framework/core/TypeName.h"

namespace Talvane {

std::string DottedName(std::string_view cppName, bool keepTemplateArguments) {
  std::string result;
  result.reserve(cppName.size());
  int templateDepth = 0;
  std::string part;
  auto flushPart = [&] {
    // "{anonymous}" and "(anonymous namespace)" name no scope of their own.
    if (!part.empty() && part.front() != '{' && part.front() != '(') {
      if (!result.empty()) result += '.';
      result += part;
    }
    part.clear();
  };
  for (std::size_t i = 0; i < cppName.size(); ++i) {
    char c = cppName[i];
    if (c == '<') {
      if (keepTemplateArguments) part += c;
      ++templateDepth;
    } else if (c == '>') {
      if (keepTemplateArguments) part += c;
      if (templateDepth > 0) --templateDepth;
    } else if (templateDepth > 0) {
      if (keepTemplateArguments) part += c;
      continue;
    } else if (c == ':' && i + 1 < cppName.size() && cppName[i + 1] == ':') {
      flushPart();
      ++i;
    } else if (c != ' ') {
      part += c;
    }
  }
  flushPart();
  return result;
}

std::string DottedFunctionName(std::string_view signature) {
  // The compiler appends template bindings as " [with T = ...]".
  if (std::size_t with = signature.find(" [with "); with != std::string_view::npos) {
    signature = signature.substr(0, with);
  }
  // The parameter list of the named function is the first '(' outside template arguments
  // that follows a name (a lambda's own "::<lambda()>" comes later and is cut off).
  int depth = 0;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = 0; i < signature.size(); ++i) {
    char c = signature[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      if (depth > 0) --depth;
    } else if (c == '(' && depth == 0) {
      // "(anonymous namespace)::" is a scope, not a parameter list.
      if (signature.substr(i).starts_with("(anonymous namespace)")) {
        i += std::string_view("(anonymous namespace)").size() - 1;
        continue;
      }
      open = i;
      break;
    }
  }
  std::string_view head = signature.substr(0, open);
  // The name starts after the last space outside template arguments (the return type).
  depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    char c = head[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      if (depth > 0) --depth;
    } else if (c == ' ' && depth == 0) {
      start = i + 1;
    }
  }
  return DottedName(head.substr(start));
}

}  // namespace Talvane
