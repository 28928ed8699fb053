// UI read from content files: a scene wiring a button to a text, sprites from an
// atlas over a PNG, a grid layout, and atlas files that must be refused.
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/GridLayout.h"
#include "engine/ui/Sprite.h"
#include "ui_test_support.h"

namespace rampline::engine::ui {
namespace {

namespace fs = std::filesystem;

// Writes small content folders to disk and checks what the engine loads from them: atlas sprites,
// refused atlases and a whole menu scene. ContentDir creates a temporary folder with a font and a
// tiny PNG and deletes it in its destructor. Tests declare it before the Engine, so the engine is
// gone before its files are. The UI types are registered before anything is loaded, and the scene
// test also installs the UI and sets the screen size before loading.
class ContentDir {
 public:
  ContentDir() {
    std::string pattern = (fs::temp_directory_path() / "rampline-ui-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X characters in the buffer itself, so pattern
    // holds the real name only after the call.
    if (mkdtemp(pattern.data())) path_ = pattern;
    fs::create_directories(path_ / "scenes");
    fs::create_directories(path_ / "sprites");
    fs::create_directories(path_ / "fonts");
    // copy_file throws when the font is missing, which fails the test during set-up.
    fs::copy_file(fs::path(RAMPLINE_CONTENT_DIR) / "fonts/DejaVuSans.ttf",
                  path_ / "fonts/DejaVuSans.ttf");
    // 2 wide, 4 high: the top half red, the bottom half blue (rows top-down in the file).
    std::vector<uint8_t> px;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 2; ++x) {
        const bool top = y < 2;
        px.insert(px.end(), {static_cast<uint8_t>(top ? 255 : 0), 0,
                             static_cast<uint8_t>(top ? 0 : 255), 255});
      }
    }
    // The last argument is the row stride in bytes: 2 pixels of 4 channels each.
    stbi_write_png((path_ / "sprites/ui.png").string().c_str(), 2, 4, 4, px.data(), 2 * 4);
  }
  ~ContentDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  void Write(const std::string& relative, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // engine reads it. A stream creates no folders, so the target folder must be one the
    // constructor made.
    std::ofstream(path_ / relative) << text;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

EngineConfig ConfigFor(const fs::path& root) {
  EngineConfig c;
  c.contentRoot = root;
  return c;
}

TEST(UiContent, AtlasSpritesCountRowsFromTheTop) {
  ContentDir dir;
  dir.Write("sprites/ui.json", R"({"texture": "sprites/ui.png", "sprites": [
      {"name": "top", "rect": [0, 0, 2, 2], "pivot": [0, 1]},
      {"name": "bottom", "rect": [0, 2, 2, 2]}]})");
  Engine engine(ConfigFor(dir.path()));
  RegisterUiTypes();
  auto top = engine.assets().TryLoad<Sprite>("sprites/ui#top");
  auto bottom = engine.assets().TryLoad<Sprite>("sprites/ui#bottom");
  ASSERT_TRUE(top && bottom);
  // File rows count from the top and loaded rects from the bottom, so y becomes height - y - h: 4
  // - 0 - 2 = 2 for the top sprite and 4 - 2 - 2 = 0 for the bottom one.
  EXPECT_EQ(top->rect, (Rect{0, 2, 2, 2}));
  EXPECT_EQ(top->pivot, Vec2(0, 1));
  EXPECT_EQ(bottom->rect, (Rect{0, 0, 2, 2}));
  const auto& rgba = top->texture->rgba;
  // Byte offset of the red channel in the sprite's lowest row: y * 2 pixels * 4 bytes, so 16 for
  // the top sprite and 0 for the bottom one. x is left out because both sprites start at column 0.
  const auto red = [&](const Sprite& s) { return rgba[(static_cast<size_t>(s.rect.y) * 2) * 4]; };
  EXPECT_EQ(red(*top), 255);
  EXPECT_EQ(red(*bottom), 0);
  EXPECT_EQ(top->texture, bottom->texture);  // one texture per atlas
  // A path to the image itself, with no # part, gives one sprite covering the whole 2x4 picture.
  auto whole = engine.assets().TryLoad<Sprite>("sprites/ui.png");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), Vec2(2, 4));
}

TEST(UiContent, BrokenAtlasesAreRefused) {
  ContentDir dir;
  // The rect starts at column 1 and is 2 wide, so it ends at 3 in a texture only 2 wide.
  dir.Write("sprites/outside.json",
            R"({"texture": "sprites/ui.png", "sprites": [{"rect": [1, 1, 2, 2]}]})");
  dir.Write("sprites/notex.json", R"({"sprites": []})");
  dir.Write("sprites/badpng.json", R"({"texture": "sprites/notapng.png"})");
  dir.Write("sprites/notapng.png", "hello");
  dir.Write("sprites/ok.json", R"({"texture": "sprites/ui.png", "sprites": [{"name": "a"}]})");
  Engine engine(ConfigFor(dir.path()));
  RegisterUiTypes();
  // The other three fail in their own ways: no texture named, a texture file that is not a PNG,
  // and an atlas file that was never written.
  for (const char* path :
       {"sprites/outside", "sprites/notex", "sprites/badpng", "sprites/absent"}) {
    EXPECT_FALSE(engine.assets().TryLoad<SpriteAtlas>(path)) << path;
  }
  // The atlas itself is good here: an unknown sprite name fails on its own, while "a" loads even
  // though it gives no rect.
  EXPECT_FALSE(engine.assets().TryLoad<Sprite>("sprites/ok#b"));
  EXPECT_TRUE(engine.assets().TryLoad<Sprite>("sprites/ok#a"));
}

// A scene authors a button wired to set a label's text, a sprite image, a text
// with a sprite atlas, and a grid of cells.
TEST(UiContent, SceneWiresButtonsTextsAndGrid) {
  ContentDir dir;
  dir.Write("sprites/ui.json",
            R"({"texture": "sprites/ui.png", "sprites": [{"name": "top", "rect": [0, 0, 2, 2]}]})");
  // The button finds its target by the id "label", not by the object's name "Label". Grid comes
  // after Go and spans the canvas, but it holds no graphic that could take the tap.
  dir.Write("scenes/menu.json", R"({"objects": [
    {"name": "Canvas", "components": [
       {"type": "Canvas", "sortingOrder": 1},
       {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [400, 300],
        "matchWidthOrHeight": 0.5}],
     "children": [
       {"name": "Label", "id": "label", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Text", "text": "idle", "fontSize": 20, "alignment": "MiddleCenter",
           "spriteAtlas": "sprites/ui", "color": "#FFCC00", "raycastTarget": false}]},
       {"name": "Go", "components": [
          {"type": "RectTransform", "sizeDelta": [100, 40]},
          {"type": "Image", "sprite": "sprites/ui#top", "imageType": "Filled", "fillAmount": 0.5},
          {"type": "Button", "onClick": [{"target": "label", "component": "Text", "method": "SetText",
                                          "arg": "pressed"}]}]},
       {"name": "Grid", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "GridLayout", "cellSize": [50, 20], "spacing": [10, 5], "columns": 2}],
        "children": [
          {"name": "A", "components": [{"type": "RectTransform"}]},
          {"name": "B", "components": [{"type": "RectTransform"}]},
          {"name": "C", "components": [{"type": "RectTransform"}]}]}]}]})");
  Engine engine(ConfigFor(dir.path()));
  RegisterUiTypes();
  InstallUi(engine);
  // Against the 400x300 reference this gives 800 / 400 = 2 and 600 / 300 = 2, so the scale is 2
  // whatever the width or height weighting.
  engine.screen().width = 800;
  engine.screen().height = 600;
  ASSERT_TRUE(engine.LoadSceneNow("menu"));
  engine.RunFrame(1.0 / 60.0);

  auto* go = engine.FindByPath("Canvas/Go");
  ASSERT_TRUE(go);
  EXPECT_EQ(go->GetComponent<Image>()->type, Image::Type::Filled);
  ASSERT_TRUE(go->GetComponent<Image>()->sprite);
  // Hex CC is 204, and 204 / 255 = 0.8; with no alpha digits the colour is opaque.
  EXPECT_EQ(engine.FindByPath("Canvas/Label")->GetComponent<Text>()->color,
            (Color{1.f, 0.8f, 0.f, 1.f}));

  // A tap on the button (centre of an 800x600 screen) runs the authored call.
  engine.input().InjectTouch(1, TouchPhase::Began, {400, 300});
  // A frame between touch down and touch up lets the button see the press before the release.
  engine.RunFrame(1.0 / 60.0);
  engine.input().InjectTouch(1, TouchPhase::Ended, {400, 300});
  engine.RunFrame(1.0 / 60.0);
  const auto texts = VisibleTexts(engine);
  // The label is the only Text in the scene; stopping here on a wrong count protects the index
  // below.
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], std::make_pair(std::string("Canvas/Label"), std::string("pressed")));

  // Two columns of 50x20 cells, 10 apart, rows 5 apart, from the top-left (canvas 400x300, scale
  // 2).
  struct Cell {
    const char* path;
    Vec2 lowerLeft;
  };
  // In canvas units, A sits at 300 - 20 = 280, B starts at 50 + 10 = 60 across, and C, one row
  // down, sits at 280 - 5 - 20 = 255. The checks double these for screen pixels.
  for (const Cell& c : {Cell{"Canvas/Grid/A", {0, 280}}, Cell{"Canvas/Grid/B", {60, 280}},
                        Cell{"Canvas/Grid/C", {0, 255}}}) {
    const auto corners =
        engine.FindByPath(c.path)->GetComponent<RectTransform>()->GetScreenCorners();
    EXPECT_NEAR(corners[0].x, c.lowerLeft.x * 2, 0.01f) << c.path;
    EXPECT_NEAR(corners[0].y, c.lowerLeft.y * 2, 0.01f) << c.path;
  }
  // The half-filled image draws half its width.
  const UiDrawList list = BuildDrawList(engine);
  // The limits start inverted so that the first vertex replaces both; if no batch matched, they
  // would stay so and the checks below would fail.
  float minX = 1e9f, maxX = -1e9f;
  for (const UiBatch& b : list.batches) {
    if (b.texture != go->GetComponent<Image>()->sprite->texture) continue;
    // Goes through the indices, so only vertices that the batch draws are measured.
    for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
      minX = std::min(minX, list.vertices[list.indices[i]].position.x);
      maxX = std::max(maxX, list.vertices[list.indices[i]].position.x);
    }
  }
  // The button is 100 units wide at the centre of 400, so it spans 150 to 250, or 300 to 500 in
  // pixels. Half filled from the left, it ends at 400.
  EXPECT_NEAR(minX, 300.f, 0.01f);
  EXPECT_NEAR(maxX, 400.f, 0.01f);
}

}  // namespace
}  // namespace rampline::engine::ui
