/*
 * Connects the Text on the label's object with the controller that decides what it shows. Scene
 * fields and new content go down to the controller; the controller reads box, font and size back
 * through the ILocalizedLabel methods and returns the finished text through SetDisplayedText.
 * Methods that pass content on call Start and then SyncSettings first, so the controller lays it
 * out with current settings.
 */
#include "framework/localization/Label.h"

#include <cstdio>

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/Log.h"

namespace Talvane::Localization {

using rampline::engine::ui::Text;

Text* Label::TextElement() const { return sceneObject().GetComponent<Text>(); }

// Runs once, from whichever comes first: enabling, a refresh or a setter. It has to precede a
// setter's own content, because copying the scene's key and text afterwards would overwrite what
// the setter gave.
void Label::Start() {
  if (started_) return;
  started_ = true;
  Text* element = TextElement();
  if (element) {
    // The controller wraps and fits; the text element draws what it is given.
    element->wrapping = false;
    element->overflow = Text::Overflow::Overflow;
  }
  SyncSettings();
  controller_.useNonLocalizedTextInput = useNonLocalizedTextInput;
  controller_.nonLocalizedText = nonLocalizedText;
  controller_.localizedStringKey = localizedStringKey;
  controller_.parameters = parameters;
  // Font() is also null when the object has no Text, so that case logs this error too.
  if (!Font()) {
    Log::ErrorFormat("Font is missing on label \"{0}\"! Please set default font in the inspector.",
                     sceneObject().name());
  }
  controller_.Initialize(*this);
  controller_.MarkDirty();
}

void Label::SyncSettings() {
  LocalizedLabelController& c = controller_;
  // The comparison comes before the copies below, which would erase the difference. `resize` has
  // no copy in the controller, which asks for it through Resize(), so the label remembers its last
  // value itself.
  if (c.wrapMode != wrapMode || c.maxWrapLines != maxWrapLines || c.caseFormat != caseFormat ||
      c.useLanguageFontForNonLocalized != useLanguageFontForNonLocalized || resize != lastResize_) {
    c.MarkDirty();
  }
  c.wrapMode = wrapMode;
  c.maxWrapLines = maxWrapLines;
  c.caseFormat = caseFormat;
  c.alwaysApplyBiDi = alwaysApplyBiDi;
  c.useLanguageFontForNonLocalized = useLanguageFontForNonLocalized;
  lastResize_ = resize;
}

void Label::OnEnable() {
  Start();
  controller_.UpdateIfDirty();
}

void Label::OnLateFrame() { Refresh(); }

void Label::Refresh() {
  Start();
  SyncSettings();
  const float width = MaximumWidth(), height = MaximumHeight();
  // The remembered sizes start at -1, so a label without a rectangle, which reports 0 by 0, still
  // counts as changed on its first refresh.
  if (width != lastWidth_ || height != lastHeight_) {
    lastWidth_ = width;
    lastHeight_ = height;
    controller_.MarkDirty();
  }
  controller_.UpdateIfDirty();
}

void Label::OnDestroy() { controller_.Deinitialize(); }

std::string Label::text() const {
  const Text* element = TextElement();
  return element ? element->text : std::string();
}

void Label::setText(float value) {
  char buffer[32];
  // "%g" keeps six significant digits and drops trailing zeros: 2.50 gives "2.5", and 1234567
  // gives "1.23457e+06".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  SetTextDirectly(buffer);
}

void Label::SetText(const std::string& key) { SetText(key, {}); }

void Label::SetText(const std::string& key, std::vector<std::string> values) {
  Start();
  SyncSettings();
  controller_.SetText(key, std::move(values));
}

void Label::SetTextDirectly(const std::string& value) { SetTextDirectly(value, {}); }

void Label::SetTextDirectly(const std::string& value, std::vector<std::string> values) {
  Start();
  SyncSettings();
  controller_.SetNonLocalizedText(value, std::move(values));
}

void Label::SetParameter(int index, std::string value) {
  Start();
  SyncSettings();
  controller_.SetParameterValue(index, std::move(value));
  controller_.UpdateIfDirty();
}

void Label::SetParameters(std::vector<std::string> values) {
  Start();
  SyncSettings();
  controller_.SetParameters(std::move(values));
}

// Answers the controller's initial font first, since the one on the Text may be a replacement
// chosen for the active language.
std::shared_ptr<rampline::engine::ui::Font> Label::font() const {
  return controller_.InitialFont() ? controller_.InitialFont() : Font();
}

// SetFont gets a copy of the pointer; the move has to stay in the last call, or the controller
// would receive null.
void Label::setFont(std::shared_ptr<rampline::engine::ui::Font> value) {
  SetFont(value);
  controller_.SetInitialFont(std::move(value));
}

// Refreshing first makes the measurement include field, content and size changes made since the
// last frame.
float Label::preferredWidth() {
  Refresh();
  return controller_.PreferredWidth();
}

float Label::preferredHeight() {
  Refresh();
  return controller_.PreferredHeight();
}

float Label::MaximumWidth() const {
  auto* rect = sceneObject().GetComponent<rampline::engine::ui::RectTransform>();
  return rect ? rect->width() : 0.f;
}

float Label::MaximumHeight() const {
  auto* rect = sceneObject().GetComponent<rampline::engine::ui::RectTransform>();
  return rect ? rect->height() : 0.f;
}

float Label::LineSpacing() const {
  const Text* element = TextElement();
  return element ? element->lineSpacing : 1.f;
}

float Label::FontSize() const {
  const Text* element = TextElement();
  return element ? element->fontSize : 0.f;
}

bool Label::SupportRichText() const {
  const Text* element = TextElement();
  return element && element->richText;
}

std::shared_ptr<rampline::engine::ui::Font> Label::Font() const {
  const Text* element = TextElement();
  return element ? element->font : nullptr;
}

void Label::SetFont(std::shared_ptr<rampline::engine::ui::Font> value) {
  if (Text* element = TextElement()) {
    // Setting the same font again must not raise FontChanged. Without a Text, nothing is stored
    // and no event is raised.
    if (element->font == value) return;
    element->font = std::move(value);
    FontChanged();
  }
}

void Label::ApplyScale(float scale) {
  if (Text* element = TextElement()) element->ApplyScale(scale);
}

void Label::SetDisplayedText(const std::string& value) {
  // Writes to the Text itself; the label's own SetText would take this finished text as a
  // translation key.
  if (Text* element = TextElement()) element->SetText(value);
}

}  // namespace Talvane::Localization
