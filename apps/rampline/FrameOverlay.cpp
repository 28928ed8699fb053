/*
 * Shows frame times over the game as figures and a bar graph. A component records each frame's
 * interval in a queue covering one second, creates its UI objects at the first key press, and
 * rewrites the text and the bars from that queue while they are shown. Without a UI or a renderer,
 * the install function compiles to an empty one.
 */
#include "FrameOverlay.h"

#include "engine/Engine.h"

#if defined(RAMPLINE_ENGINE_UI_AVAILABLE) && defined(RAMPLINE_ENGINE_RENDER_AVAILABLE)
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace rampline::cli {
namespace {

namespace ui = engine::ui;

class FrameOverlay final : public engine::Component {
 public:
  static constexpr int kBars = 120;            // room for a second at 120 frames a second
  static constexpr double kGraphTopMs = 50.0;  // a bar this long fills the graph
  static constexpr double kBudgetMs = 1000.0 / 60.0;

  void OnFrame() override {
    // Build does nothing after the first press and leaves the new overlay inactive, so the toggle
    // after it shows the overlay at once. Only the child object is switched; the host carrying
    // this component stays active and goes on watching the key.
    if (engine().input().GetKeyDown("f3")) {
      Build();
      root_->SetActive(!root_->activeSelf());
    }
    // Frame intervals are kept while hidden too, so the graph is whole when it opens.
    const double now = engine().time().realtimeSinceStartup();
    // The unscaled interval and the real-time clock are used, so a slowed or paused game does not
    // distort the figures. The loop below then drops samples a second old; the one just added has
    // age zero and stays, so the queue is not empty when Refresh reads it.
    frames_.push_back({now, engine().time().unscaledDeltaTime() * 1000.0});
    while (!frames_.empty() && now - frames_.front().at > 1.0 - 1e-6) frames_.pop_front();
    if (root_ && root_->activeSelf()) Refresh();
  }

 private:
  // The time the frame was recorded, in seconds since startup, and its interval in milliseconds.
  struct Sample {
    double at, ms;
  };

  // Stretches an object over a fraction of its parent: with zero offset and zero size delta, the
  // anchors alone give the rectangle. An existing RectTransform is reused, since Refresh places
  // the bars again each frame.
  static ui::RectTransform* Place(engine::SceneObject* o, engine::Vec2 min, engine::Vec2 max) {
    auto* rect = o->GetComponent<ui::RectTransform>();
    if (!rect) rect = o->AddComponent<ui::RectTransform>();
    rect->anchorMin = min;
    rect->anchorMax = max;
    rect->anchoredPosition = {0.f, 0.f};
    rect->sizeDelta = {0.f, 0.f};
    return rect;
  }

  void Build() {
    if (root_) return;
    engine::Engine& e = engine();
    engine::SceneObject* root = e.CreateObject("Overlay", &sceneObject());
    Place(root, {0.f, 0.f}, {1.f, 1.f});
    root->AddComponent<ui::Canvas>()->sortingOrder = 32760;  // above everything, the QA panel too
    auto* scaler = root->AddComponent<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080.f, 1920.f};
    scaler->matchWidthOrHeight = 0.5f;
    // A box in the top-left corner: the figures, and the graph under them.
    engine::SceneObject* box = e.CreateObject("Box", root);
    Place(box, {0.01f, 0.84f}, {0.72f, 0.99f});
    auto* back = box->AddComponent<ui::Image>();
    back->color = {0.f, 0.f, 0.f, 0.7f};
    // Neither the box nor anything in it is a raycast target, so presses reach the game
    // underneath.
    back->raycastTarget = false;
    engine::SceneObject* label = e.CreateObject("Figures", box);
    Place(label, {0.02f, 0.45f}, {0.98f, 0.98f});
    auto* text = label->AddComponent<ui::Text>();
    text->fontSize = 22.f;
    text->richText = false;
    text->wrapping = false;
    text->overflow = ui::Text::Overflow::Truncate;
    text->raycastTarget = false;
    figures_ = label;
    engine::SceneObject* graph = e.CreateObject("Graph", box);
    Place(graph, {0.02f, 0.04f}, {0.98f, 0.42f});
    // The full set of bars is created once; Refresh only moves, colours and switches them, so no
    // objects are created while the overlay runs.
    for (int i = 0; i < kBars; ++i) {
      engine::SceneObject* bar = e.CreateObject("Bar", graph);
      auto* image = bar->AddComponent<ui::Image>();
      image->raycastTarget = false;
      bars_.push_back(bar);
    }
    // The line a frame must stay under for 60 frames a second.
    engine::SceneObject* budget = e.CreateObject("Budget", graph);
    // 16.7 ms against a top of 50 ms puts the line a third of the way up.
    const float y = static_cast<float>(kBudgetMs / kGraphTopMs);
    Place(budget, {0.f, y}, {1.f, y + 0.01f});
    auto* line = budget->AddComponent<ui::Image>();
    line->color = {1.f, 1.f, 1.f, 0.6f};
    line->raycastTarget = false;
    root->SetActive(false);
    root_ = root;
  }

  void Refresh() {
    const engine::Engine::FrameTimings& t = engine().lastFrameTimings();
    int drawCalls = 0;
    double uiMs = 0;
    // Without a renderer the draw calls and the UI time stay at zero.
    if (auto* renderer = engine::render::Renderer::Of(engine())) {
      drawCalls = renderer->lastFrameStats().drawCalls;
      uiMs = renderer->lastFrameStats().uiMilliseconds;
    }
    double worst = 0, sum = 0;
    for (const Sample& s : frames_) {
      worst = std::max(worst, s.ms);
      sum += s.ms;
    }
    const double interval = frames_.empty() ? 0.0 : frames_.back().ms;
    char text[512];
    // The rate is taken over the whole window, not the last frame: 58 samples adding up to 1000 ms
    // read as 58 fps. The floor of 1 ms keeps the division away from zero.
    std::snprintf(
        text, sizeof text,
        "frame %.1f ms (%.0f fps)  worst %.1f ms in 1 s\n"
        "work %.2f ms: physics %.2f, scripts %.2f, late %.2f\n"
        "render %.2f ms (UI %.2f), %d draw calls",
        interval,
        frames_.empty() ? 0.0 : 1000.0 * static_cast<double>(frames_.size()) / std::max(sum, 1.0),
        worst, t.total, t.physics, t.scripts, t.late, t.render, uiMs, drawCalls);
    if (auto* label = figures_ ? figures_->GetComponent<ui::Text>() : nullptr) label->SetText(text);
    // The box keeps a readable width on a wide screen too.
    const engine::Screen& screen = engine().screen();
    const bool wide = screen.width > screen.height;
    // The box is placed again only when the screen turns from tall to wide or back; a square
    // screen counts as tall.
    if (wide != wide_) {
      wide_ = wide;
      if (engine::SceneObject* box = root_->Find("Box")) {
        Place(box, {0.01f, wide ? 0.75f : 0.84f}, {wide ? 0.45f : 0.72f, 0.99f});
      }
    }
    // The last second across the graph, newest on the right; a bar's height is its
    // frame's time against the graph's top.
    const size_t count = std::min(frames_.size(), bars_.size());
    // A slot is at most a sixtieth of the graph, so 30 samples fill only the right half, while 120
    // samples narrow each slot to 1/120.
    const float width = 1.f / static_cast<float>(std::max<size_t>(count, 60));
    const size_t first = frames_.size() - count;
    for (size_t i = 0; i < bars_.size(); ++i) {
      // The handle gives null once its object is gone.
      engine::SceneObject* bar = bars_[i].get();
      if (!bar) continue;
      bar->SetActive(i < count);
      if (i >= count) continue;
      const double ms = frames_[first + i].ms;
      const float h = static_cast<float>(std::min(ms / kGraphTopMs, 1.0));
      // The newest sample ends at the right edge. With 60 samples, the oldest ends at 1 - 59/60 =
      // 1/60 and so starts at the left edge.
      const float right = 1.f - width * static_cast<float>(count - 1 - i);
      // The bar covers four fifths of its slot, leaving a gap to the next, and a very short frame
      // still shows a sliver.
      Place(bar, {right - width, 0.f}, {right - width * 0.2f, std::max(h, 0.01f)});
      // Green up to about 18.3 ms and yellow up to 35 ms, so a frame that takes two 60 Hz
      // intervals (33.3 ms) is yellow and a longer one red. The margins absorb small timing
      // jitter.
      bar->GetComponent<ui::Image>()->color =
          ms <= kBudgetMs * 1.1   ? engine::Color{0.3f, 0.85f, 0.4f, 1.f}
          : ms <= kBudgetMs * 2.1 ? engine::Color{0.95f, 0.8f, 0.2f, 1.f}
                                  : engine::Color{0.95f, 0.3f, 0.25f, 1.f};
    }
  }

  engine::Handle<engine::SceneObject> root_;
  engine::Handle<engine::SceneObject> figures_;
  std::vector<engine::Handle<engine::SceneObject>> bars_;
  std::deque<Sample> frames_;
  bool wide_ = false;  // the box's shape as placed (it is built for a tall screen)
};

}  // namespace

void InstallFrameOverlay(engine::Engine& engine) {
  engine::SceneObject* host = engine.CreateObject("FrameOverlay");
  engine.DontDestroyOnLoad(host);
  host->AddComponent<FrameOverlay>();
}

}  // namespace rampline::cli
#else
namespace rampline::cli {
void InstallFrameOverlay(engine::Engine&) {}
}  // namespace rampline::cli
#endif
