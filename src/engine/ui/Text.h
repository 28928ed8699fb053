#pragma once
// A text element: a string (with inline sprite and colour tags when richText is
// on) in a font, aligned in its rectangle, optionally wrapped. preferredWidth and
// preferredHeight measure the text exactly as it is drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/FieldCodec.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"

namespace rampline::engine::ui {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  // Lines beyond the rectangle: drawn anyway, or dropped whole.
  enum class Overflow { Overflow = 0, Truncate = 1 };

  // The font used when none is set.
  static constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";

  std::string text;
  std::shared_ptr<Font> font;
  std::vector<std::shared_ptr<Font>> fallbackFonts;
  float fontSize = 14.f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrapping = true;
  Overflow overflow = Overflow::Overflow;
  float lineSpacing = 1.f;
  bool richText = true;
  std::shared_ptr<SpriteAtlas> spriteAtlas;  // <sprite index=N> draws sprites[N]
  // A drop shadow under the glyphs, so that a light label stays legible over a
  // light scene: drawn first, `shadowOffset` local units away, when its alpha is
  // above 0 (its alpha follows the text's).
  Color shadowColor{0.f, 0.f, 0.f, 0.f};
  Vec2 shadowOffset{2.f, -2.f};

  void SetText(std::string value) { text = std::move(value); }
  // A further factor on the font size (fitting a label into its box).
  void ApplyScale(float scale) { textScale = scale; }
  float textScale = 1.f;
  // Best fit: the font shrinks (never grows) until the text fits its rectangle, for
  // texts whose length depends on the language; not below `bestFitMinSize`.
  bool bestFit = false;
  float bestFitMinSize = 16.f;
  // The factor best fit applies at the current rectangle (1 when it fits as set).
  float FitScale();

  // Width of the text on one line per paragraph (no wrapping), in local units.
  float preferredWidth();
  // Height of the text as wrapped at the rectangle's current width.
  float preferredHeight();
  // The layout as drawn at the current rectangle.
  const TextLayout& CurrentLayout();

  void Populate(UiMeshBuilder& out, const UiFrame& frame) override;
  void Prepare(const UiFrame& frame) override;

 private:
  struct Key {
    std::string text;
    Font* font = nullptr;
    float size = 0.f, spacing = 0.f, width = 0.f;
    bool wrap = false, rich = false;
    const SpriteAtlas* atlas = nullptr;
    size_t fallbacks = 0;
    bool operator==(const Key&) const = default;
  };
  struct FitKey {
    std::string text;
    Font* font = nullptr;
    float size = 0.f, spacing = 0.f, width = 0.f, height = 0.f;
    bool wrap = false, rich = false;
    const SpriteAtlas* atlas = nullptr;
    size_t fallbacks = 0;
    bool operator==(const FitKey&) const = default;
  };
  std::shared_ptr<Font> ResolvedFont();
  TextSettings SettingsFor(float size, bool wrap, float width);
  // Updates fitScale_ for a rectangle of that size.
  void Fit(float width, float height);
  float DrawnSize() const { return fontSize * textScale * fitScale_; }
  const TextLayout& LayoutFor(bool wrap, float width);
  static int PixelSize(float emUnits, const UiFrame& frame);

  FitKey fitKey_;
  float fitScale_ = 1.f;
  Key key_[2];
  TextLayout layout_[2];  // [0] unwrapped, [1] wrapped at the last width
  bool fontMissingLogged_ = false;
};

}  // namespace rampline::engine::ui

namespace rampline::engine {
template <>
struct EnumNames<ui::TextAnchor> {
  static constexpr std::array<std::pair<const char*, ui::TextAnchor>, 9> kNames{{
      {"UpperLeft", ui::TextAnchor::UpperLeft},
      {"UpperCenter", ui::TextAnchor::UpperCenter},
      {"UpperRight", ui::TextAnchor::UpperRight},
      {"MiddleLeft", ui::TextAnchor::MiddleLeft},
      {"MiddleCenter", ui::TextAnchor::MiddleCenter},
      {"MiddleRight", ui::TextAnchor::MiddleRight},
      {"LowerLeft", ui::TextAnchor::LowerLeft},
      {"LowerCenter", ui::TextAnchor::LowerCenter},
      {"LowerRight", ui::TextAnchor::LowerRight},
  }};
};
template <>
struct EnumNames<ui::Text::Overflow> {
  static constexpr std::array<std::pair<const char*, ui::Text::Overflow>, 2> kNames{{
      {"Overflow", ui::Text::Overflow::Overflow},
      {"Truncate", ui::Text::Overflow::Truncate},
  }};
};
}  // namespace rampline::engine
