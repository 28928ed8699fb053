/*
 * Decodes the text to code points, looks up their bidi types and lets FriBidi derive the paragraph
 * direction from them.
 */
#include "platform/TextDirection.h"

#include <fribidi.h>

#include <vector>

namespace rampline::platform {

bool ReadsRightToLeft(const std::string& utf8) {
  if (utf8.empty()) return false;
  // UTF-8 spends at least one byte per character, so the byte count bounds the decoded length.
  std::vector<FriBidiChar> text(utf8.size() + 1);
  const FriBidiStrIndex length = fribidi_charset_to_unicode(
      FRIBIDI_CHAR_SET_UTF8, utf8.data(), static_cast<FriBidiStrIndex>(utf8.size()), text.data());
  if (length <= 0) return false;
  std::vector<FriBidiCharType> types(static_cast<size_t>(length));
  fribidi_get_bidi_types(text.data(), length, types.data());
  return fribidi_get_par_direction(types.data(), length) == FRIBIDI_PAR_RTL;
}

}  // namespace rampline::platform
