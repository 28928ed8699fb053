#pragma once
// Nesting bound for JSON that comes from outside (files, servers, other processes). The JSON
// library's printing and conversions recurse once per level, so a document nested tens of
// thousands deep would overflow the stack; every reader of outside JSON checks the text first
// and treats a deeper document as malformed.
#include <nlohmann/json.hpp>
#include <string_view>

namespace rampline::engine {

// Arrays and objects nested deeper than this are malformed input.
inline constexpr int kMaxJsonNesting = 64;

// Whether the arrays and objects of `text` nest at most `limit` deep. Brackets inside strings
// do not count. One pass without recursion; the text need not be valid JSON.
bool JsonNestingWithin(std::string_view text, int limit = kMaxJsonNesting);

// Parses outside JSON: a discarded value when the text is malformed or nested too deep.
template <class JsonT = nlohmann::json>
JsonT ParseOutsideJson(std::string_view text) {
  if (!JsonNestingWithin(text)) return JsonT(nlohmann::json::value_t::discarded);
  return JsonT::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace rampline::engine
