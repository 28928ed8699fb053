// An Arabic label drawn offscreen (Mesa's software rasteriser) against a stored
// picture: the shipped "tap to start" text, joined and right to left, in the shipped
// font. RAMPLINE_UPDATE_GOLDEN=1 rewrites the picture.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/Label.h"
#include "localization_test_support.h"
#include "support/MesaDriverPin.h"

// LeakSanitizer's runtime looks this hook up by its exact name, hence the C linkage at global
// scope, outside the namespaces below.
extern "C" const char* __lsan_default_suppressions() {
  return rampline::testing::kMesaLeakSuppressions;
}

namespace Talvane::Localization {
namespace {

using namespace rampline::engine;

TEST(RightToLeftRendering, ArabicLabelMatchesTheStoredPicture) {
  std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json");
  std::ostringstream document;
  document << in.rdbuf();
  auto service = std::make_shared<LocalizationService>();
  service->UseConfig(testing::ConfigFromJson(document.str()));
  // The device language has to be in place before Initialize, which picks the active language from
  // it. The source is process-wide, so it is cleared again straight after.
  SystemLanguage::SetSource([] { return std::string("Arabic"); });
  service->Initialize();
  SystemLanguage::SetSource({});
  ASSERT_EQ(service->ActiveLanguage()->Name(), "Arabic");
  // Label is given no service of its own, so this one must be installed before SetText looks the
  // key up.
  InstallLocalizationService(service);

  ui::RegisterUiTypes();
  render::RegisterRenderTypes();
  EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  Engine engine(std::move(config));
  // The size here, the screen size below and the stored picture must agree: the comparison asserts
  // equal width and height.
  render::Renderer* renderer =
      render::InstallRenderer(engine, render::RendererMode::Offscreen, 320, 80);
  ASSERT_EQ(renderer->mode(), render::RendererMode::Offscreen) << renderer->description();
  ui::InstallUi(engine);
  engine.screen().width = 320;
  engine.screen().height = 80;
  auto* camera = engine.CreateObject("Camera")->AddComponent<render::Camera>();
  camera->clearFlags = render::CameraClearFlags::SolidColor;
  camera->backgroundColor = Color{0.1f, 0.1f, 0.2f, 1.f};

  SceneObject* canvas = engine.CreateObject("Canvas");
  canvas->AddComponent<ui::Canvas>();
  SceneObject* box = engine.CreateObject("Start", canvas);
  auto* rect = box->AddComponent<ui::RectTransform>();
  rect->sizeDelta = {300.f, 60.f};
  auto* text = box->AddComponent<ui::Text>();
  text->font = engine.assets().Load<ui::Font>("fonts/DejaVuSans.ttf");
  text->fontSize = 36.f;
  text->alignment = ui::TextAnchor::MiddleCenter;
  text->color = Color{1.f, 1.f, 1.f, 1.f};
  auto* label = box->AddComponent<Label>();
  label->SetText("menu.tap_to_start");
  // The text component already holds the string in display order before any frame is drawn, so a
  // failure here is about text, not rendering.
  ASSERT_EQ(text->text, BiDi::ApplyBiDi(service->GetString("menu.tap_to_start")));

  for (int i = 0; i < 3; ++i) engine.RunFrame(1.0 / 60.0);
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(renderer->ReadFrame(width, height, rgba));
  // Written before any comparison, so a failed check leaves a picture to look at.
  const std::string actual = std::string(RAMPLINE_BINARY_DIR) + "/localization_arabic_actual.png";
  ASSERT_TRUE(render::WritePng(actual, width, height, rgba));

  const std::string golden = std::string(RAMPLINE_SOURCE_DIR) +
                             "/tests/framework/localization/golden/arabic_label_320x80.png";
  // An update run does not stop here: it reads the new picture back and goes through the same
  // checks, so a blank frame still fails on the lit count.
  if (const char* update = std::getenv("RAMPLINE_UPDATE_GOLDEN");
      update && std::string(update) == "1") {
    ASSERT_TRUE(render::WritePng(golden, width, height, rgba));
  }
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // to our rows, bottom-up
  // The last argument forces four channels whatever the file holds, which matches the layout of
  // rgba.
  stbi_uc* expected = stbi_load(golden.c_str(), &w, &h, &n, 4);
  stbi_set_flip_vertically_on_load_thread(0);
  ASSERT_TRUE(expected) << "no stored picture at " << golden;
  // The loop below indexes expected by the size of rgba, so both dimensions must match first.
  ASSERT_EQ(w, width);
  ASSERT_EQ(h, height);
  int far = 0, lit = 0;
  double total = 0;
  for (size_t i = 0; i < rgba.size(); ++i) {
    const int d = std::abs(int(rgba[i]) - int(expected[i]));
    total += d;
    far += d > 24;
    lit += i % 4 == 0 && rgba[i] > 128;  // text pixels: the background's red is 25
  }
  stbi_image_free(expected);
  EXPECT_GT(lit, 300) << "no text drawn; see " << actual;
  EXPECT_LT(total / static_cast<double>(rgba.size()), 1.5) << "mean difference; see " << actual;
  // 320 x 80 x 4 gives 102400 channels, so fewer than 512 may be off by more than 24. 170 pixels
  // wrong in red, green and blue (510) pass, 171 (513) fail. The mean catches a slight shift
  // spread over the whole picture.
  EXPECT_LT(far, static_cast<int>(rgba.size() / 200)) << "channels far off; see " << actual;
  InstallLocalizationService(nullptr);
}

}  // namespace
}  // namespace Talvane::Localization
