#pragma once
// Right-to-left text in display order: the Unicode bidirectional algorithm with Arabic
// joining and shaping into presentation forms (FriBidi underneath). Each line is its own
// paragraph; a line that opens with a right-to-left mark (U+200F) or whose first
// character is right-to-left runs right to left, otherwise its first strong character
// decides. Thread-safe (buffers are per thread).
#include <string>
#include <string_view>

namespace Talvane::Localization {

class BiDi {
 public:
  static constexpr char32_t kRightToLeftMark = U'\u200F';

  // Prefixes U+200F when the first character is right-to-left (class R or AL), then
  // returns the visual order of the text, shaped; lines stay in their order and a line
  // that held the mark keeps it in front.
  static std::string ApplyBiDi(std::string_view text);
  // Visual order of `text` with shaping (joined Arabic forms, mirrored brackets) when
  // `shape` is set; lam-alef ligatures leave no filler behind.
  static std::string LogicalToVisual(std::string_view text, bool shape = true);
  static std::u32string LogicalToVisual(std::u32string_view text, bool shape = true);
};

}  // namespace Talvane::Localization
