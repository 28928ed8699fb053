/*
 * Converts logical-order text to display order one line at a time through FriBidi. The UTF-8 entry
 * points decode, call the UTF-32 overload and encode again; that overload splits at line breaks
 * and passes each line to ReorderLine, which works in buffers reused per thread.
 */
#include "framework/localization/BiDi.h"

#include <fribidi.h>

#include <vector>

#include "framework/core/TextUtility.h"
#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {
namespace {

// Code points are copied between the two types element by element, so both must have the same
// width.
static_assert(sizeof(FriBidiChar) == sizeof(char32_t));

// Parallel arrays with one element per code point of the current line; Resize keeps them equally
// long. Their contents last only until the next line on the same thread.
struct Buffers {
  std::vector<FriBidiChar> text;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> levels;
  std::vector<FriBidiArabicProp> joining;
  void Resize(size_t n) {
    text.resize(n);
    types.resize(n);
    brackets.resize(n);
    levels.resize(n);
    joining.resize(n);
  }
};

Buffers& ThreadBuffers() {
  thread_local Buffers buffers;
  return buffers;
}

// One line (no line breaks inside): reordered, and shaped when asked.
void ReorderLine(std::u32string_view line, bool shape, std::u32string& out) {
  // The mark is taken off before reordering and written first, because reordering a right-to-left
  // line would otherwise move it to the far end.
  bool hadMark = !line.empty() && line.front() == BiDi::kRightToLeftMark;
  if (hadMark) line.remove_prefix(1);
  if (hadMark) out.push_back(BiDi::kRightToLeftMark);
  if (line.empty()) return;

  Buffers& b = ThreadBuffers();
  const auto n = static_cast<FriBidiStrIndex>(line.size());
  b.Resize(line.size());
  std::copy(line.begin(), line.end(), b.text.begin());
  fribidi_get_bidi_types(b.text.data(), n, b.types.data());
  fribidi_get_bracket_types(b.text.data(), n, b.types.data(), b.brackets.data());
  FriBidiParType base = hadMark ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(b.types.data(), b.brackets.data(), n, &base,
                                           b.levels.data())) {
    out.append(line);  // allocation failure inside the package: logical order
    return;
  }
  const FriBidiFlags reorderFlags = FRIBIDI_FLAG_REORDER_NSM;
  if (shape) {
    // Joining depends on a letter's logical neighbours, so shaping has to come before the reorder
    // below.
    fribidi_get_joining_types(b.text.data(), n, b.joining.data());
    fribidi_join_arabic(b.types.data(), n, b.levels.data(), b.joining.data());
    fribidi_shape(FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAGS_ARABIC, b.levels.data(), n,
                  b.joining.data(), b.text.data());
  }
  if (!fribidi_reorder_line(reorderFlags, b.types.data(), n, 0, base, b.levels.data(),
                            b.text.data(), nullptr)) {
    out.append(line);
    return;
  }
  for (FriBidiStrIndex i = 0; i < n; ++i) {
    // A lam-alef ligature leaves a filler where the alef was.
    if (shape && b.text[static_cast<size_t>(i)] == FRIBIDI_CHAR_FILL) continue;
    out.push_back(static_cast<char32_t>(b.text[static_cast<size_t>(i)]));
  }
}

}  // namespace

std::u32string BiDi::LogicalToVisual(std::u32string_view text, bool shape) {
  std::u32string out;
  out.reserve(text.size() + 1);
  size_t start = 0;
  // The "<=" lets text ending in a break run once more with an empty final line: for "ab\n", start
  // becomes 3, equal to the size, and the loop then leaves at the break.
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != U'\n' && text[end] != U'\r') ++end;
    ReorderLine(text.substr(start, end - start), shape, out);
    if (end >= text.size()) break;
    // Keep the break as written ("\r\n" stays one break).
    out.push_back(text[end]);
    if (text[end] == U'\r' && end + 1 < text.size() && text[end + 1] == U'\n') {
      out.push_back(U'\n');
      ++end;
    }
    start = end + 1;
  }
  return out;
}

std::string BiDi::LogicalToVisual(std::string_view text, bool shape) {
  // The decoded temporary lives until the end of the full expression, so the view stays valid
  // throughout the call.
  return EncodeUtf8(LogicalToVisual(std::u32string_view(DecodeUtf8(text)), shape));
}

// Only the first character of the whole text is checked, so later lines get no mark added.
std::string BiDi::ApplyBiDi(std::string_view text) {
  std::u32string logical = DecodeUtf8(text);
  // The mark is itself right-to-left: a text that starts with one gets another.
  if (!logical.empty() && Utility::TextUtility::IsRightToLeftCodePoint(logical.front())) {
    logical.insert(logical.begin(), kRightToLeftMark);
  }
  return EncodeUtf8(LogicalToVisual(std::u32string_view(logical), true));
}

}  // namespace Talvane::Localization
