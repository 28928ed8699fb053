#pragma once
// What a label offers the LocalizedLabelController that drives it: its box, its font
// and size, and where the laid-out text goes.
#include <memory>
#include <string>

namespace rampline::engine {
class SceneObject;
}
namespace rampline::engine::ui {
class Font;
}

namespace Talvane::Localization {

class ILocalizedLabel {
 public:
  virtual ~ILocalizedLabel() = default;
  virtual int FontStyle() const { return 0; }
  // The object named in log lines.
  virtual const rampline::engine::SceneObject* Context() const = 0;
  virtual float FontPixelScale() const = 0;
  virtual float MaximumWidth() const = 0;
  virtual float MaximumHeight() const = 0;
  virtual float LineSpacing() const = 0;
  virtual float FontSize() const = 0;
  // Fit the text to the box by wrapping and scaling.
  virtual bool Resize() const = 0;
  virtual bool IsActive() const = 0;
  virtual bool SupportRichText() const = 0;
  virtual std::shared_ptr<rampline::engine::ui::Font> Font() const = 0;
  virtual void SetFont(std::shared_ptr<rampline::engine::ui::Font> font) = 0;
  virtual void ApplyScale(float scale) = 0;
  // The laid-out text, in display order (the label's SetText takes a key).
  virtual void SetDisplayedText(const std::string& text) = 0;
  virtual void Updated() = 0;
};

}  // namespace Talvane::Localization
