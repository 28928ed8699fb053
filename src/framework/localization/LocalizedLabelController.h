#pragma once
// Drives one label: builds its text (a translation or a raw text, with parameters),
// applies letter case, picks a font that can draw it, puts right-to-left text into
// display order, and fits the text to the label's box by word wrapping (searching
// for the line length that allows the largest scale) and scaling.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/TextUtility.h"
#include "framework/localization/ILanguage.h"
#include "framework/localization/ILocalizedLabel.h"

namespace Talvane::Localization {

class ILocalizationService;

enum class WrapMode { NotAllowed = 0, Allowed = 1 };

// One measured word of a laid-out text.
struct Word {
  std::string rawLogicalString;
  bool isNonWhitespace = false;
  float advance = 0.f;  // in label units at scale 1
  bool isNewLine = false;
  float maxHeight = 0.f;
  bool appendSpace = false;  // a space follows it
  static Word NewLine() {
    Word w;
    w.isNewLine = true;
    return w;
  }
};

struct Paragraph {
  std::vector<Word> words;
  int lines = 0;
  float longestLineLength = 0.f;
  float longestWordLength = 0.f;
};

class LocalizedLabelController : public ILanguageChangeObserver {
 public:
  static constexpr char32_t kInclusiveWordSplitChars[] = {U'\uFF0C', U'\u3002', U'\u3001'};
  static constexpr char32_t kExclusiveWordSplitChars[] = {U' ', U'\n', U'\r', U'\f'};
  // Rich-text tags, left out when measuring: <b>, </color>, <color=#fff>, <size=30>, and
  // the UI's sprite tags with attributes (<sprite index=0>, <sprite name="coin">), which
  // the game's cash texts carry.
  static constexpr std::string_view kRichTextPattern =
      R"((<\/?\w+>)|(<\w+=(\"?#\w+\"?|\d+)>)|(<\w+(\s+\w+=(\"[^\"]*\"|\w+))+>))";

  WrapMode wrapMode = WrapMode::Allowed;
  bool useNonLocalizedTextInput = false;
  std::string nonLocalizedText;
  bool useLanguageFontForNonLocalized = false;
  std::string localizedStringKey;       // former name "localeKey"
  std::vector<std::string> parameters;  // former name "localeKeyParameters"
  int maxWrapLines = 0;                 // 0: no limit
  Utility::TextCaseFormat caseFormat = Utility::TextCaseFormat::Raw;
  bool alwaysApplyBiDi = false;  // kept for content; the layout decides by the text

  ~LocalizedLabelController() override;

  void Initialize(ILocalizedLabel& label);
  void Deinitialize();

  void SetText(std::string_view key);
  void SetText(std::string_view key, std::vector<std::string> values);
  void SetNonLocalizedText(std::string_view text);
  void SetNonLocalizedText(std::string_view text, std::vector<std::string> values);
  void SetParameters(std::vector<std::string> values);
  void SetParameterValue(int index, std::string value);
  void MarkDirty() { isDirty_ = true; }
  bool IsDirty() const { return isDirty_; }
  void UpdateIfDirty();

  bool UsingReplacementFont() const { return usingReplacementFont_; }
  bool RegisteredInLocalizationService() const { return registered_; }
  const std::shared_ptr<rampline::engine::ui::Font>& InitialFont() const { return initialFont_; }
  void SetInitialFont(std::shared_ptr<rampline::engine::ui::Font> font);
  float PreferredWidth() const { return preferredWidth_; }
  float PreferredHeight() const { return preferredHeight_; }
  // The scale the last layout chose and the text it set (tests, tools).
  float AppliedScale() const { return appliedScale_; }
  const std::string& LaidOutText() const { return laidOutText_; }

  void OnRegisteredToLanguageChanges() override { registered_ = true; }
  void OnUnregisteredFromLanguageChanges() override { registered_ = false; }
  void OnLanguageChanged(const ILanguage& language) override;
  using ILanguageChangeObserver::OnLanguageChanged;

  // Layout steps, public for the layout tests.
  Paragraph BuildParagraph(std::string_view text) const;
  Paragraph Wrap(const Paragraph& source, float& scale) const;
  Paragraph WrapToLength(const Paragraph& source, float target) const;
  void Bounds(const Paragraph& paragraph, float& width, float& height) const;
  float FittingScale(const Paragraph& paragraph) const;
  std::string Join(const Paragraph& paragraph) const;

 private:
  void Register();
  std::string BuildText(ILocalizationService* service) const;
  std::shared_ptr<rampline::engine::ui::Font> ChooseFont(ILocalizationService* service,
                                                         const std::string& visual);
  // Baseline to baseline at the label's font size plus the font's configured offset, in
  // label units; 0 without a font.
  float RealLineHeight() const;
  float SpaceAdvance() const;

  ILocalizedLabel* label_ = nullptr;  // not owned; the label owns this controller
  std::weak_ptr<ILocalizationService> service_;
  std::shared_ptr<rampline::engine::ui::Font> initialFont_;
  bool usingReplacementFont_ = false;
  bool registered_ = false;
  bool isDirty_ = true;
  float preferredWidth_ = 0.f, preferredHeight_ = 0.f;
  float appliedScale_ = 1.f;
  std::string laidOutText_;
};

}  // namespace Talvane::Localization
