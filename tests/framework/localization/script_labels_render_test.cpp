// One shipped label per script (Latin, Cyrillic, Arabic, Hebrew, Japanese), drawn
// offscreen the way the level UI draws it: a localized text component on a text in
// the UI's font, the language set on the service. Every character must come out of
// a font that has it (the font's own fallbacks included), and ink must reach the
// screen. An empty box, a font's missing-glyph picture, fails.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LocalizedTextComponent.h"
#include "localization_test_support.h"
#include "support/MesaDriverPin.h"


namespace Talvane::Localization {
namespace {

using namespace rampline::engine;

TEST(ScriptRendering, EveryScriptDrawsWithRealGlyphs) {
  std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json");
  std::ostringstream document;
  document << in.rdbuf();
  auto service = std::make_shared<LocalizationService>();
  service->UseConfig(testing::ConfigFromJson(document.str()));
  service->Initialize();
  InstallLocalizationService(service);

  ui::RegisterUiTypes();
  render::RegisterRenderTypes();
  EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  Engine engine(std::move(config));
  constexpr int kWidth = 480, kHeight = 80;
  render::Renderer* renderer =
      render::InstallRenderer(engine, render::RendererMode::Offscreen, kWidth, kHeight);
  ASSERT_EQ(renderer->mode(), render::RendererMode::Offscreen) << renderer->description();
  ui::InstallUi(engine);
  engine.screen().width = kWidth;
  engine.screen().height = kHeight;
  auto* camera = engine.CreateObject("Camera")->AddComponent<render::Camera>();
  camera->clearFlags = render::CameraClearFlags::SolidColor;
  camera->backgroundColor = Color{0.1f, 0.1f, 0.2f, 1.f};
  SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>();

  for (const char* language : {"English", "Russian", "Arabic", "Hebrew", "Japanese"}) {
    SCOPED_TRACE(language);
    service->SetActiveLanguage(language);
    ASSERT_EQ(service->ActiveLanguage()->Name(), language);
    SceneObject* box = engine.CreateObject(std::string("Label") + language, canvas);
    box->AddComponent<ui::RectTransform>()->sizeDelta = {460.f, 70.f};
    auto* text = box->AddComponent<ui::Text>();
    text->font = engine.assets().Load<ui::Font>("fonts/DejaVuSans-Bold.ttf");  // the UI's font
    text->fontSize = 36.f;
    text->alignment = ui::TextAnchor::MiddleCenter;
    text->color = Color{1.f, 1.f, 1.f, 1.f};
    box->AddComponent<LocalizedTextMeshProUgui>()->localizedText.SetLocalizedStringKey(
        "menu.tap_to_start");
    ASSERT_FALSE(text->text.empty());
    ASSERT_NE(text->text, "menu.tap_to_start") << "no translation";
    for (int i = 0; i < 2; ++i) engine.RunFrame(1.0 / 60.0);

    const ui::TextLayout& layout = text->CurrentLayout();
    ASSERT_FALSE(layout.glyphs.empty()) << text->text;
    for (const ui::LaidGlyph& g : layout.glyphs) {
      EXPECT_TRUE(g.font && g.glyph != 0) << "a missing glyph in \"" << text->text << "\"";
    }
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(renderer->ReadFrame(width, height, rgba));
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 128;  // the background's red is 25
    EXPECT_GT(lit, 400) << "no text drawn for \"" << text->text << "\"";
    engine.Destroy(box);
  }
  InstallLocalizationService(nullptr);
}

}  // namespace
}  // namespace Talvane::Localization
