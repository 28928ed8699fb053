/*
 * Turns a key or a raw string into the text, font and scale that one label shows. Setters store
 * their input and mark the controller dirty, and a language change marks it too; UpdateIfDirty,
 * which the text setters call themselves, then runs the whole chain and hands the result to the
 * label. The font is chosen before measuring, because the measuring steps read the label's current
 * font. Words are measured and wrapped in reading order, and the finished lines are converted to
 * display order last. Each font choice starts from initialFont_, so a label that took a
 * replacement can return to its own font.
 */
#include "framework/localization/LocalizedLabelController.h"

#include <algorithm>
#include <limits>
#include <regex>

#include "engine/ui/Font.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/ILocalizationService.h"
#include "framework/localization/LocalizationConfigNode.h"
#include "framework/localization/LocalizationFonts.h"
#include "framework/localization/TextFormat.h"
#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {
namespace {

using rampline::engine::ui::Font;
using Utility::TextUtility;

// These characters stay at the end of the word they close, and a line may break after them
// although no space follows.
bool IsInclusiveSplit(char32_t c) {
  for (char32_t s : LocalizedLabelController::kInclusiveWordSplitChars) {
    if (c == s) return true;
  }
  return false;
}
// These characters separate words and are dropped from them; Join writes a plain space in their
// place.
bool IsExclusiveSplit(char32_t c) {
  for (char32_t s : LocalizedLabelController::kExclusiveWordSplitChars) {
    if (c == s) return true;
  }
  return false;
}
// The no-break space counts here but is not a split character, so it keeps two words together,
// while a word made of nothing else gets no advance.
bool IsWhitespace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v' ||
         c == U'\u00A0' || c == U'\u200B' || c == U'\u3000' || c == BiDi::kRightToLeftMark;
}

// Compiled on first use and then kept, since building a std::regex is costly and BuildParagraph
// may need it for each word.
const std::regex& RichTextRegex() {
  static const std::regex pattern{std::string(LocalizedLabelController::kRichTextPattern)};
  return pattern;
}

// "\r\n", "\n" and "\r" each end a line; empty lines are kept.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // The lines are views into the text, so the caller's buffer has to outlive them.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the second half of "\r\n", which would otherwise count as an extra empty line.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Added even when empty: "a\n" gives "a" and "", and an empty text gives one empty line.
  lines.push_back(text.substr(start));
  return lines;
}

// The first code point of the first real word decides; later words are not looked at, even if that
// word is empty.
bool StartsRightToLeft(const Paragraph& paragraph) {
  for (const Word& word : paragraph.words) {
    if (word.isNewLine) continue;
    const std::u32string cps = DecodeUtf8(word.rawLogicalString);
    return !cps.empty() && TextUtility::IsRightToLeftCodePoint(cps.front());
  }
  return false;
}

}  // namespace

LocalizedLabelController::~LocalizedLabelController() { Deinitialize(); }

// The label's font is remembered before a replacement can be set. If no service exists yet,
// Register does nothing here and UpdateIfDirty tries again.
void LocalizedLabelController::Initialize(ILocalizedLabel& label) {
  label_ = &label;
  initialFont_ = label.Font();
  Register();
}

// The service is held weakly, so one that has already gone is skipped. Unregistering matters
// because the service keeps a plain pointer to this observer.
void LocalizedLabelController::Deinitialize() {
  if (auto service = service_.lock(); service && registered_) {
    service->UnregisterILanguageChangeObserver(*this);
  }
  registered_ = false;
  service_.reset();
}

// registered_ is not set here but in OnRegisteredToLanguageChanges; until that call arrives, a
// later Register tries again.
void LocalizedLabelController::Register() {
  if (registered_) return;
  if (auto service = CurrentLocalizationService()) {
    service_ = service;
    service->RegisterILanguageChangeObserver(*this);
  }
}

// Takes effect at the next UpdateIfDirty; the label's current font is not touched here.
void LocalizedLabelController::SetInitialFont(std::shared_ptr<Font> font) {
  initialFont_ = std::move(font);
  usingReplacementFont_ = false;
  isDirty_ = true;
}

// Marking is enough: the new language is read from the service at the next update, so an inactive
// label waits until it is shown.
void LocalizedLabelController::OnLanguageChanged(const ILanguage& /*language*/) { isDirty_ = true; }

// ---- setters ------------------------------------------------------------------------

void LocalizedLabelController::SetText(std::string_view key) { SetText(key, {}); }

// Values overwrite parameters from index 0 and leave the rest alone: after three parameters, a
// call with one value replaces the first and keeps the other two. A key without data is logged and
// stored as an empty string.
void LocalizedLabelController::SetText(std::string_view key, std::vector<std::string> values) {
  if (key.data() == nullptr) {
    Log::Warning("Setting null reference as a key. Make sure this was intended!");
  }
  localizedStringKey = std::string(key);
  useNonLocalizedTextInput = false;
  for (size_t i = 0; i < values.size(); ++i) SetParameterValue(static_cast<int>(i), values[i]);
  isDirty_ = true;
  UpdateIfDirty();
}

void LocalizedLabelController::SetNonLocalizedText(std::string_view text) {
  SetNonLocalizedText(text, {});
}

void LocalizedLabelController::SetNonLocalizedText(std::string_view text,
                                                   std::vector<std::string> values) {
  if (text.data() == nullptr) {
    Log::Warning("Setting null reference as a text. Make sure this was intended!");
  }
  nonLocalizedText = std::string(text);
  useNonLocalizedTextInput = true;
  for (size_t i = 0; i < values.size(); ++i) SetParameterValue(static_cast<int>(i), values[i]);
  isDirty_ = true;
  UpdateIfDirty();
}

void LocalizedLabelController::SetParameters(std::vector<std::string> values) {
  for (size_t i = 0; i < values.size(); ++i) SetParameterValue(static_cast<int>(i), values[i]);
  isDirty_ = true;
  UpdateIfDirty();
}

// Index 0 is the first parameter. This marks the label dirty but does not lay it out, so a caller
// can set several values before one UpdateIfDirty.
void LocalizedLabelController::SetParameterValue(int index, std::string value) {
  if (index < 0) {
    Exceptions::Throw(ArgumentOutOfRangeException("index", "Index has to be greater than 0"));
    return;
  }
  const auto at = static_cast<size_t>(index);
  // Gaps are filled with empty strings: index 2 on an empty list makes three parameters, the first
  // two blank.
  if (parameters.size() <= at) parameters.resize(at + 1);
  parameters[at] = std::move(value);
  isDirty_ = true;
}

// ---- the update ---------------------------------------------------------------------

std::string LocalizedLabelController::BuildText(ILocalizationService* service) const {
  // Raw text bypasses the service. When its placeholders cannot be filled from the parameters, it
  // is shown as written instead of disappearing.
  if (useNonLocalizedTextInput) {
    if (parameters.empty()) return nonLocalizedText;
    auto formatted = TextFormat::Format(nonLocalizedText, parameters);
    return formatted ? *formatted : nonLocalizedText;
  }
  // Without a service the key itself is shown.
  if (!service) return localizedStringKey;
  if (parameters.empty()) return service->GetString(localizedStringKey);
  return service->GetStringFormat(localizedStringKey, parameters);  // unformatted on mismatch
}

std::shared_ptr<Font> LocalizedLabelController::ChooseFont(ILocalizationService* service,
                                                           const std::string& visual) {
  // Stops at the first character that neither the font nor FontFor can supply, and logs it. The
  // right-to-left mark is skipped because it has no visible shape.
  auto drawsAll = [&](const Font& font) {
    for (char32_t c : DecodeUtf8(visual)) {
      if (c == BiDi::kRightToLeftMark || LocalizationFonts::FontHasCharacter(&font, c)) continue;
      if (LocalizationFonts::FontFor(font, c)) continue;
      std::string character;
      AppendUtf8(character, c);
      Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", character,
                         static_cast<std::uint32_t>(c), visual);
      return false;
    }
    return true;
  };
  const ILanguage* language = service ? service->ActiveLanguage() : nullptr;
  // Raw text may be in a script other than the active language's, so its own characters are tested
  // unless the label asks for the language's font. A missing service also means a missing
  // language, which keeps the service calls below from running on null.
  const bool checkCharacters =
      (useNonLocalizedTextInput && !useLanguageFontForNonLocalized) || !language;
  bool keep = checkCharacters ? drawsAll(*initialFont_)
                              : service->FontSupportsLanguage(initialFont_.get(), language);
  if (keep) return initialFont_;
  // A font's own fallbacks keep its weight (the bold face's bold Japanese): the first of
  // them that draws the language comes before the default font.
  if (!checkCharacters) {
    for (const auto& candidate : initialFont_->fallbacks) {
      if (candidate && service->FontSupportsLanguage(candidate.get(), language)) return candidate;
    }
  }
  auto fallback = LocalizationFonts::DefaultFont();
  // Without a default font the initial one stays, even if some characters cannot be drawn.
  return fallback ? fallback : initialFont_;
}

void LocalizedLabelController::UpdateIfDirty() {
  // Returning here leaves the label dirty, so the work is done by a later call once the label is
  // active and has a font.
  if (!isDirty_ || !label_ || !label_->IsActive() || !initialFont_) return;
  auto service = service_.lock();
  if (!service) service = CurrentLocalizationService();
  // Before the framework has started the label stays dirty: shown now, it would keep its key
  // for good, never registered for the language the service brings.
  if (!service && !Core::IsInitialized()) return;
  Register();

  // 1-3: the text, its case, and its display order when it holds right-to-left script.
  std::string text = BuildText(service.get());
  const ILanguage* language = service ? service->ActiveLanguage() : nullptr;
  const std::string culture = language ? language->GetCultureInfo().Name() : std::string();
  // Case comes before measuring, since capitals have other widths, and it needs the culture
  // because case rules differ by language, as with the Turkish i.
  text = TextUtility::ToCase(text, caseFormat, culture);
  const bool rightToLeft = TextUtility::IsAnyCharacterRightToLeft(text);
  // This form serves the font choice; the layout below goes on with the text in reading order.
  const std::string visual = rightToLeft ? BiDi::ApplyBiDi(text) : text;

  // 4: a font that can draw it.
  if (!text.empty()) {
    auto chosen = ChooseFont(service.get(), visual);
    // Has to precede BuildParagraph: word advances, spaces and line height all come from the
    // label's font at that moment.
    if (chosen != label_->Font()) {
      label_->SetFont(chosen);
      usingReplacementFont_ = chosen != initialFont_;
    }
  }

  // 6-8: measure, fit, and report the size the text needs.
  Paragraph paragraph = BuildParagraph(text);
  float scale = 1.f;
  if (label_->Resize() && !text.empty() && FittingScale(paragraph) < 1.f) {
    // Wrap leaves the scale untouched when wrapping is not allowed, so this value is then what
    // shrinks the text.
    scale = FittingScale(paragraph);
    paragraph = Wrap(paragraph, scale);
  }
  // Measured after wrapping but without the fitting scale, so the preferred size is what the
  // wrapped text would need at scale 1.
  Bounds(paragraph, preferredWidth_, preferredHeight_);

  // 9: the final text.
  std::string joined = Join(paragraph);
  // Reordering has to follow the line breaks; done earlier, it would put the end of a sentence on
  // the first line.
  if (rightToLeft) joined = BiDi::ApplyBiDi(joined);
  appliedScale_ = scale;
  laidOutText_ = joined;
  label_->ApplyScale(scale);
  label_->SetDisplayedText(joined);
  label_->Updated();
  // Cleared last, so a mark set from inside the label calls above does not outlast this update.
  isDirty_ = false;
}

// ---- layout ---------------------------------------------------------------------------

float LocalizedLabelController::SpaceAdvance() const {
  auto font = label_ ? label_->Font() : nullptr;
  return font ? font->Advance(U' ', label_->FontSize()) : 0.f;
}

float LocalizedLabelController::RealLineHeight() const {
  auto font = label_ ? label_->Font() : nullptr;
  if (!font) return 0.f;
  float offset = 1.f;
  if (auto service = CurrentLocalizationService()) {
    if (auto node = service->ConfigNode()) {
      for (const FontConfiguration& config : node->fontsConfiguration) {
        if (LocalizationFonts::NameMatches(*font, config.fontName)) {
          offset = config.lineHeightOffset;
          break;
        }
      }
    }
  }
  // The offset is in the label's units, added to the line height at the label's font size
  // (the font's design units would shrink a configured offset to almost nothing).
  return font->lineHeight() / font->unitsPerEm() * label_->FontSize() + offset;
}

// Cuts each line into words and measures them at the label's font size. For example, "Hi，you all"
// gives "Hi，" with no space after it, then "you" and "all". Line breaks become words of their own
// between lines, so three lines hold two of them.
Paragraph LocalizedLabelController::BuildParagraph(std::string_view text) const {
  Paragraph paragraph;
  auto font = label_ ? label_->Font() : nullptr;
  const float size = label_ ? label_->FontSize() : 0.f;
  const float space = SpaceAdvance();
  const bool rich = label_ && label_->SupportRichText();

  auto emit = [&](const std::u32string& logical, bool appendSpace, float& lineLength,
                  int& wordsInLine) {
    Word word;
    word.rawLogicalString = EncodeUtf8(logical);
    word.appendSpace = appendSpace;
    // Tags are removed from the measured copy alone; the word keeps them for the displayed text.
    std::string measured = word.rawLogicalString;
    if (rich && measured.find('<') != std::string::npos) {
      measured = std::regex_replace(measured, RichTextRegex(), "");
    }
    std::u32string glyphs = DecodeUtf8(measured);
    word.isNonWhitespace =
        std::any_of(glyphs.begin(), glyphs.end(), [](char32_t c) { return !IsWhitespace(c); });
    if (word.isNonWhitespace && font) {
      if (TextUtility::IsAnyCharacterRightToLeft(measured)) {
        // The displayed text is converted as well, so the advances are taken from the converted
        // characters.
        glyphs = BiDi::LogicalToVisual(std::u32string_view(glyphs), true);
      }
      for (char32_t c : glyphs) {
        const Font* f = LocalizationFonts::FontFor(*font, c);
        // A character may come from a fallback font, whose advance then counts; if none has it,
        // the label's font is asked.
        word.advance += (f ? f : font.get())->Advance(c, size);
      }
      word.maxHeight = (font->ascender() - font->descender()) / font->unitsPerEm() * size;
    }
    paragraph.longestWordLength = std::max(paragraph.longestWordLength, word.advance);
    lineLength += word.advance;
    ++wordsInLine;
    paragraph.words.push_back(std::move(word));
  };

  const auto lines = SplitLines(text);
  paragraph.lines = static_cast<int>(lines.size());
  for (size_t li = 0; li < lines.size(); ++li) {
    if (li > 0) paragraph.words.push_back(Word::NewLine());
    const std::u32string line = DecodeUtf8(lines[li]);
    std::u32string current;
    float lineLength = 0.f;
    int wordsInLine = 0;
    size_t tagEnd = 0;  // with rich text, a space inside "<sprite index=0>" ends no word
    for (size_t i = 0; i < line.size(); ++i) {
      const char32_t c = line[i];
      if (rich && c == U'<' && i >= tagEnd) {
        const size_t close = line.find(U'>', i);
        const size_t reopen = line.find(U'<', i + 1);
        // A '<' opens a tag only if '>' comes before another '<'. In "<sprite index=0>" the '>' is
        // at 15, so tagEnd is 16 and the space at 7 stays in the word; in "a < b <b>" the first
        // '<' is plain text.
        if (close != std::u32string::npos && (reopen == std::u32string::npos || reopen > close)) {
          tagEnd = close + 1;
        }
      }
      if (i < tagEnd && IsExclusiveSplit(c)) {
        current.push_back(c);
        continue;
      }
      if (IsInclusiveSplit(c)) {
        current.push_back(c);
        emit(current, false, lineLength, wordsInLine);
        current.clear();
      } else if (IsExclusiveSplit(c)) {
        // The empty check folds runs of spaces: "a  b" gives two words.
        if (!current.empty()) emit(current, true, lineLength, wordsInLine);
        current.clear();
      } else {
        current.push_back(c);
        // No separator follows the last word of a line, so it is emitted here.
        if (i + 1 == line.size()) {
          emit(current, true, lineLength, wordsInLine);
          current.clear();
        }
      }
    }
    // Word advances hold no spaces; n words have n - 1 gaps.
    if (wordsInLine > 1) lineLength += space * static_cast<float>(wordsInLine - 1);
    paragraph.longestLineLength = std::max(paragraph.longestLineLength, lineLength);
  }
  return paragraph;
}

void LocalizedLabelController::Bounds(const Paragraph& paragraph, float& width,
                                      float& height) const {
  const float space = SpaceAdvance();
  float widest = 0.f, line = 0.f;
  for (const Word& word : paragraph.words) {
    if (word.isNewLine) {
      widest = std::max(widest, line);
      line = 0.f;
      continue;
    }
    if (!word.isNonWhitespace) continue;
    if (line > 0.f) line += space;
    line += word.advance;
  }
  // The last line has no line-break word after it, so it is compared here.
  widest = std::max(widest, line);
  auto font = label_ ? label_->Font() : nullptr;
  if (!font) {
    width = height = 0.f;
    return;
  }
  // Our fonts are all dynamic: advances are measured at the label's size already.
  const float s = label_->FontPixelScale();
  width = s * widest;
  height = s * RealLineHeight() * static_cast<float>(paragraph.lines) * label_->LineSpacing();
}

// The largest scale, at most 1, at which the paragraph fits the label's box. Text 400 wide and 20
// high in a 200 by 100 box gives min(1, 5, 0.5) = 0.5. A zero width or height is left out to avoid
// dividing by it.
float LocalizedLabelController::FittingScale(const Paragraph& paragraph) const {
  if (paragraph.lines == 0) return 0.f;
  float width = 0.f, height = 0.f;
  Bounds(paragraph, width, height);
  float scale = 1.f;
  if (height > 0.f) scale = std::min(scale, label_->MaximumHeight() / height);
  if (width > 0.f) scale = std::min(scale, label_->MaximumWidth() / width);
  return scale;
}

// Fills lines greedily and keeps the breaks already in the text. With target 100, space 5 and
// words of 40, 40 and 30, the first line reaches 85; adding 5 + 30 would make 120, so the third
// word starts a second line.
Paragraph LocalizedLabelController::WrapToLength(const Paragraph& source, float target) const {
  const float space = SpaceAdvance();
  Paragraph out;
  out.longestWordLength = source.longestWordLength;
  out.lines = source.words.empty() ? 0 : 1;
  float line = 0.f, pending = 0.f;
  for (const Word& word : source.words) {
    if (word.isNewLine) {
      out.words.push_back(word);
      ++out.lines;
      out.longestLineLength = std::max(out.longestLineLength, line);
      line = pending = 0.f;
      continue;
    }
    if (!word.isNonWhitespace) continue;
    // Testing line > 0 lets a word longer than the target stand on its own line instead of adding
    // empty ones before it.
    if (line > 0.f && line + pending + word.advance > target) {
      out.words.push_back(Word::NewLine());
      ++out.lines;
      out.longestLineLength = std::max(out.longestLineLength, line);
      line = pending = 0.f;
    }
    line += pending + word.advance;
    out.words.push_back(word);
    // The space is held back until another word joins the line, so a line's length has no trailing
    // space.
    pending = word.appendSpace ? space : 0.f;
  }
  out.longestLineLength = std::max(out.longestLineLength, line);
  return out;
}

// Narrower lines lower the width but add height, so the scale can rise and fall as the target
// shrinks. The search tries ever shorter targets and keeps the paragraph with the best scale,
// stopping early once the text fits at 1.
Paragraph LocalizedLabelController::Wrap(const Paragraph& source, float& scale) const {
  if (wrapMode != WrapMode::Allowed) return source;
  float bestScale = FittingScale(source);
  if (bestScale >= 1.f) {
    scale = 1.f;
    return source;
  }
  Paragraph best = source;
  constexpr float kStep = 6.f;
  constexpr float kMargin = std::numeric_limits<float>::denorm_min();
  // Allows the scale to dip for a few steps before a better break turns up. A longest word of 40
  // gives 40 / 6 + 1 = 7 misses, and the eighth since the last improvement ends the search.
  const int allowedMisses = static_cast<int>(source.longestWordLength) / 6 + 1;
  int misses = 0;
  for (float target = source.longestLineLength - kStep;
       target > source.longestWordLength + kStep;) {
    Paragraph result = WrapToLength(source, target);
    // Shorter targets cannot give fewer lines, so going on would be pointless; the best result so
    // far is kept.
    if (maxWrapLines > 0 && result.lines > maxWrapLines) break;
    const float s = FittingScale(result);
    if (s < bestScale) {
      // An equal scale is neither a miss nor an improvement, so the earlier, wider wrapping stays.
      if (++misses > allowedMisses) break;
    } else if (s - bestScale >= kMargin) {
      best = result;
      bestScale = s;
      misses = 0;
      if (s >= 1.f) {
        scale = 1.f;
        return best;
      }
    }
    // Targets down to the longest line produced would break at the same words, so they are
    // skipped: with target 194 and a longest line of 150, the next target is 144.
    target = std::min(result.longestLineLength, target) - kStep;
  }
  scale = bestScale;
  return best;
}

std::string LocalizedLabelController::Join(const Paragraph& paragraph) const {
  const bool rightToLeft = StartsRightToLeft(paragraph);
  std::string out;
  bool spaceAfterPrevious = false;
  for (const Word& word : paragraph.words) {
    if (word.isNewLine) {
      out.push_back('\n');
      // Each new line starts with the mark, so one that opens with a digit or punctuation still
      // begins with a strong right-to-left character. The first line already has one.
      if (rightToLeft) AppendUtf8(out, BiDi::kRightToLeftMark);
      spaceAfterPrevious = false;
      continue;
    }
    // The space belongs to the word before it: text after a full-width comma or stop
    // runs on without one.
    if (spaceAfterPrevious) out.push_back(' ');
    out += word.rawLogicalString;
    spaceAfterPrevious = word.appendSpace;
  }
  return out;
}

}  // namespace Talvane::Localization
