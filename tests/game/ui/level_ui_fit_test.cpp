// Every localized text of the level UI (every screen: menu, level, new car, end,
// offline earnings, rate us, settings, language, notice), in every shipped language and
// on a portrait and a landscape screen, fits its box with real glyphs at no less than
// three quarters of its size and a readable size in pixels, keeps off its button's
// edges, and stays clear of the icons beside it: captions do not overlap, and a
// right-to-left caption does not run under its icon. Level numbers are laid out at
// three digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/TextUtility.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/LocalizationService.h"
#include "game/ui/motion/PulsingScript.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

using engine::ui::Rect;

// The screen rectangle of a local rectangle (the UI has no rotations).
Rect OnScreen(const engine::ui::UiFrame& frame, const Rect& local) {
  const engine::Vec4 a = frame.toScreen * engine::Vec4(local.x, local.y, 0.f, 1.f);
  const engine::Vec4 b =
      frame.toScreen * engine::Vec4(local.x + local.width, local.y + local.height, 0.f, 1.f);
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool Overlap(const Rect& a, const Rect& b) {
  constexpr float kTouch = 0.5f;  // pixels: touching edges are not an overlap
  return a.x + a.width > b.x + kTouch && b.x + b.width > a.x + kTouch &&
         a.y + a.height > b.y + kTouch && b.y + b.height > a.y + kTouch;
}

bool Covers(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x && outer.y <= inner.y &&
         outer.x + outer.width >= inner.x + inner.width &&
         outer.y + outer.height >= inner.y + inner.height;
}

// Where the laid-out text sits in its box, by the text's alignment.
Rect InkBox(const engine::ui::Text& text, const Rect& box, float width, float height) {
  const int column = static_cast<int>(text.alignment) % 3;
  const int row = static_cast<int>(text.alignment) / 3;
  Rect ink{box.x, box.y, width, height};
  if (column == 1) ink.x += (box.width - width) * 0.5f;
  if (column == 2) ink.x += box.width - width;
  if (row == 0) ink.y += box.height - height;
  if (row == 1) ink.y += (box.height - height) * 0.5f;
  return ink;
}

class LevelUiFit : public UiTest {
 protected:
  void TearDown() override {
    Talvane::Localization::InstallLocalizationService(nullptr);
    UiTest::TearDown();
  }
};

TEST_F(LevelUiFit, EveryKeyInEveryLanguageFitsItsBox) {
  std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json");
  std::ostringstream document;
  document << in.rdbuf();
  auto localization = std::make_shared<Talvane::Localization::LocalizationService>();
  localization->UseConfig(std::make_shared<Talvane::Config>(
      Talvane::Serialization::Json::GetPropertyTreeFromJson(document.str())));
  localization->Initialize();
  Talvane::Localization::InstallLocalizationService(localization);
  // A text drawn smaller than this many pixels is no longer read at a glance on a phone.
  constexpr float kReadablePixels = 11.f;
  // Three quarters of its authored size: the layout's floor for every text.
  constexpr float kFloor = 0.75f;
  // Screen units (of the canvas) a caption keeps from its button's edges.
  constexpr float kButtonPadding = 10.f;
  for (const auto& [w, h] : {std::pair{540, 960}, std::pair{1280, 720}}) {
    const std::string screen = std::to_string(w) + "x" + std::to_string(h) + " ";
    MakeEngine();
    engine->screen().width = w;
    engine->screen().height = h;
    LoadUi();
    Frame();

    using Talvane::Localization::LocalizedTextMeshProUgui;
    const auto labels =
        engine->FindObjectsOfType<LocalizedTextMeshProUgui>(/*includeInactive=*/true);
    ASSERT_GT(labels.size(), 20u);
    const std::vector<std::string> languages = localization->GetAllLanguageNames();
    ASSERT_GE(languages.size(), 10u);
    int checked = 0;
    for (const std::string& language : languages) {
      localization->SetActiveLanguage(language);
      for (LocalizedTextMeshProUgui* label : labels) {
        engine::SceneObject& object = label->sceneObject();
        auto* text = object.GetComponent<engine::ui::Text>();
        ASSERT_NE(text, nullptr) << object.name();
        for (auto& param : label->localizedText.localizedTextParams) {
          if (!param.isValueLocalizedStringKey) param.rawString = "999";
        }
        label->MarkDirty();
        const std::string value = label->localizedText.Value();
        text->SetText(Talvane::Utility::TextUtility::IsAnyCharacterRightToLeft(value)
                          ? Talvane::Localization::BiDi::ApplyBiDi(value)
                          : value);
        const std::string where = screen + language + " " + object.parent()->name() + "/" +
                                  object.name() + " \"" + value + "\"";
        const engine::ui::UiFrame frame = engine::ui::ComputeFrame(object);
        const engine::ui::TextLayout& layout = text->CurrentLayout();
        ++checked;
        for (const engine::ui::LaidGlyph& g : layout.glyphs) {
          EXPECT_TRUE(g.sprite || (g.font && g.glyph != 0)) << "missing glyph: " << where;
        }
        EXPECT_LE(layout.width, frame.rect.width + 0.5f) << "too wide: " << where;
        EXPECT_LE(layout.height, frame.rect.height + 0.5f) << "too tall: " << where;
        EXPECT_GE(text->FitScale(), kFloor - 0.005f) << "shrunk below its floor: " << where;
        if (text->bestFit) {
          EXPECT_GE(text->bestFitMinSize, text->fontSize * kFloor - 0.51f) << where;
        }
        const float pixelsPerUnit = glm::length(engine::Vec3(frame.toScreen[0]));
        EXPECT_GE(text->fontSize * text->FitScale() * pixelsPerUnit, kReadablePixels)
            << "too small to read: " << where;
        // Icons beside the text (images with no text of their own under the same parent).
        const Rect ink = OnScreen(frame, InkBox(*text, frame.rect, layout.width, layout.height));
        EXPECT_FALSE(layout.brokeWord) << "a word split between lines: " << where;
        // A pulsing prompt grows to 1.2 times its size about its centre.
        Rect reach = ink;
        if (object.GetComponent<PulsingScript>()) {
          const Rect box = OnScreen(frame, frame.rect);
          const float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
          reach = {cx + (ink.x - cx) * 1.2f, cy + (ink.y - cy) * 1.2f, ink.width * 1.2f,
                   ink.height * 1.2f};
        }
        EXPECT_TRUE(reach.x >= -0.5f && reach.x + reach.width <= static_cast<float>(w) + 0.5f &&
                    reach.y >= -0.5f && reach.y + reach.height <= static_cast<float>(h) + 0.5f)
            << "runs off the screen: " << where;
        // A caption on a button keeps off the button's edges.
        for (engine::SceneObject* o = &object; o; o = o->parent()) {
          if (!o->GetComponent<engine::ui::Button>()) continue;
          const engine::ui::UiFrame buttonFrame = engine::ui::ComputeFrame(*o);
          const Rect button = OnScreen(buttonFrame, buttonFrame.rect);
          const float pad = kButtonPadding * pixelsPerUnit;
          // A caption above or below its button (a title over it) is not on it.
          const bool onIt =
              ink.y >= button.y - 0.5f && ink.y + ink.height <= button.y + button.height + 0.5f;
          EXPECT_TRUE(!onIt || (ink.x >= button.x + pad - 0.5f &&
                                ink.x + ink.width <= button.x + button.width - pad + 0.5f))
              << "touches the edge of " << o->name() << ": " << where;
          break;
        }
        for (const auto& sibling : object.parent()->children()) {
          if (sibling.get() == &object || !sibling->GetComponent<engine::ui::Image>() ||
              sibling->GetComponent<engine::ui::Text>() || !sibling->activeSelf()) {
            continue;
          }
          const engine::ui::UiFrame icon = engine::ui::ComputeFrame(*sibling);
          const Rect iconBox = OnScreen(icon, icon.rect);
          if (Covers(iconBox, OnScreen(frame, frame.rect))) continue;  // a backdrop, not an icon
          EXPECT_FALSE(Overlap(ink, iconBox)) << "runs over " << sibling->name() << ": " << where;
        }
      }
    }
    EXPECT_EQ(checked, static_cast<int>(labels.size() * languages.size())) << screen;
  }
}

}  // namespace
}  // namespace rampline::game::uitest
