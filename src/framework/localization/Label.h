#pragma once
// The framework's text label: drives the UI Text on its object through a
// LocalizedLabelController, so the text follows the active language, switches to a
// font that can draw it, and wraps and scales itself into its rectangle.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "framework/core/Event.h"
#include "framework/localization/LocalizedLabelController.h"

namespace rampline::engine::ui {
class Text;
class Font;
}  // namespace rampline::engine::ui

namespace Talvane::Localization {

class Label : public rampline::engine::Component, public ILocalizedLabel {
 public:
  // Scene fields (handed to the controller when the label first starts).
  std::string localizedStringKey;
  std::vector<std::string> parameters;
  bool useNonLocalizedTextInput = false;
  std::string nonLocalizedText;
  bool useLanguageFontForNonLocalized = false;
  WrapMode wrapMode = WrapMode::Allowed;
  int maxWrapLines = 0;
  Utility::TextCaseFormat caseFormat = Utility::TextCaseFormat::Raw;
  bool alwaysApplyBiDi = false;
  bool resize = true;  // fit to the rectangle by wrapping and scaling

  // Content: shows it as non-localized text.
  std::string text() const;
  void setText(const std::string& value) { SetTextDirectly(value); }
  void setText(int value) { SetTextDirectly(std::to_string(value)); }
  void setText(float value);
  void SetText(const std::string& key);
  void SetText(const std::string& key, std::vector<std::string> values);
  void SetTextDirectly(const std::string& value);
  void SetTextDirectly(const std::string& value, std::vector<std::string> values);
  void SetParameter(int index, std::string value);
  void SetParameters(std::vector<std::string> values);

  std::shared_ptr<rampline::engine::ui::Font> font() const;
  // Becomes the controller's own font.
  void setFont(std::shared_ptr<rampline::engine::ui::Font> value);
  Event<> FontChanged;

  float preferredWidth();
  float preferredHeight();
  LocalizedLabelController& controller() { return controller_; }
  // Rebuild now if anything changed (tests and tools; the label does it every frame).
  void Refresh();

  void OnEnable() override;
  void OnLateFrame() override;
  void OnDestroy() override;

  // ILocalizedLabel
  const rampline::engine::SceneObject* Context() const override { return &sceneObject(); }
  float FontPixelScale() const override { return 1.f; }
  float MaximumWidth() const override;
  float MaximumHeight() const override;
  float LineSpacing() const override;
  float FontSize() const override;
  bool Resize() const override { return resize; }
  bool IsActive() const override { return IsActiveAndEnabled(); }
  bool SupportRichText() const override;
  std::shared_ptr<rampline::engine::ui::Font> Font() const override;
  void SetFont(std::shared_ptr<rampline::engine::ui::Font> value) override;
  void ApplyScale(float scale) override;
  void SetDisplayedText(const std::string& value) override;
  void Updated() override {}

 private:
  rampline::engine::ui::Text* TextElement() const;
  void Start();
  // Scene fields changed by code reach the controller before the next layout.
  void SyncSettings();

  LocalizedLabelController controller_;
  bool started_ = false;
  float lastWidth_ = -1.f, lastHeight_ = -1.f;
  bool lastResize_ = true;
};

}  // namespace Talvane::Localization
