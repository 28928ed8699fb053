/*
 * Turns a number into fixed-point text in a culture's notation. FormatFixed rounds the magnitude
 * and prints it with a plain point, then puts in the separator and minus sign that SymbolsFor
 * loads through ICU and keeps per thread.
 */
#include "game/ui/CultureNumber.h"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "framework/core/TextUtility.h"

namespace rampline::game {
namespace {

struct Symbols {
  std::string decimal = ".";
  std::string minus = "-";
};

// ICU locale names use underscores, so "de-DE" is looked up as "de_DE". If ICU fails or returns an
// empty symbol, the "." and "-" defaults stay.
Symbols LoadSymbols(std::string name) {
  std::replace(name.begin(), name.end(), '-', '_');
  Symbols out;
  UErrorCode status = U_ZERO_ERROR;
  icu::DecimalFormatSymbols symbols(icu::Locale::createFromName(name.c_str()), status);
  if (U_FAILURE(status)) return out;
  std::string decimal, minus;
  symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol).toUTF8String(decimal);
  symbols.getSymbol(icu::DecimalFormatSymbols::kMinusSignSymbol).toUTF8String(minus);
  if (!decimal.empty()) out.decimal = decimal;
  if (!minus.empty()) out.minus = minus;
  return out;
}

// The distance display formats every frame: keep the last culture's symbols.
const Symbols& SymbolsFor(std::string_view culture) {
  // Thread-local storage needs no lock, but the returned reference changes content when the same
  // thread asks for another culture.
  thread_local std::string cachedName;
  thread_local Symbols cached;
  thread_local bool loaded = false;
  std::string name(culture.empty() ? Talvane::Utility::TextUtility::CurrentCulture()
                                   : std::string(culture));
  if (!loaded || name != cachedName) {
    cached = LoadSymbols(name);
    cachedName = std::move(name);
    loaded = true;
  }
  return cached;
}

}  // namespace

std::string FormatFixed(double value, int decimals, std::string_view culture) {
  decimals = std::clamp(decimals, 0, 15);
  if (!std::isfinite(value)) value = 0.0;
  // Halves round away from zero, as fixed-point display of a score is expected to.
  const double scale = std::pow(10.0, decimals);
  // Works on the magnitude, so both signs round alike: with 0 decimals 2.5 gives 3 and -2.5 gives
  // -3.
  double rounded = std::round(std::fabs(value) * scale) / scale;
  // Tested after rounding, so -0.04 with one decimal prints as 0.0 and not as -0.0.
  const bool negative = value < 0.0 && rounded != 0.0;
  // to_chars ignores the C locale, so only the culture decides the separator.
  char buffer[400];
  // The largest finite double has 309 integer digits; with the point and 15 decimals that makes
  // 325 characters, which fits the buffer.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
  std::string digits(buffer, result.ec == std::errc() ? result.ptr : buffer);
  const Symbols& symbols = SymbolsFor(culture);
  if (const auto dot = digits.find('.'); dot != std::string::npos) {
    digits.replace(dot, 1, symbols.decimal);
  }
  return negative ? symbols.minus + digits : digits;
}

}  // namespace rampline::game
