/*
 * Builds and drives an on-screen panel of text pages with buttons, opened by a sequence of corner
 * taps or a key. OnCreate registers the pages' sections, and the objects are built at the first
 * Toggle or ShowPage. From then on OnFrame watches for the unlock and, while the panel is shown,
 * calls Refresh when dirty_ is set or the interval has passed. Refresh asks the current page's
 * sections for their lines anew, whereas the buttons are read once, in Build.
 */
#include "sdk/TesterGUI.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "sdk/TesterPages.h"

namespace rampline::sdk {
namespace {

namespace ui = engine::ui;
constexpr int kSortingOrder = 32700;
// Corners in unlock order: top left, top right, bottom right, bottom left.
constexpr int kSequence[] = {0, 1, 2, 3};
constexpr int kActionColumns = 3;
constexpr int kActionRows = 3;

constexpr engine::Color kPanelColor{0.04f, 0.05f, 0.08f, 0.94f};
constexpr engine::Color kTabColor{0.18f, 0.22f, 0.32f, 1.f};
constexpr engine::Color kTabSelectedColor{0.25f, 0.45f, 0.8f, 1.f};
constexpr engine::Color kButtonColor{0.22f, 0.3f, 0.5f, 1.f};
constexpr engine::Color kForceColor{0.6f, 0.25f, 0.2f, 1.f};

// The anchors are fractions of the parent, and with offset and size delta at zero the rectangle is
// exactly the span between them. A transform the object already has is reused, so this also works
// on an object that got one with its image.
ui::RectTransform* Place(engine::SceneObject* object, engine::Vec2 min, engine::Vec2 max) {
  auto* rect = object->GetComponent<ui::RectTransform>();
  if (!rect) rect = object->AddComponent<ui::RectTransform>();
  rect->anchorMin = min;
  rect->anchorMax = max;
  rect->anchoredPosition = {0.f, 0.f};
  rect->sizeDelta = {0.f, 0.f};
  return rect;
}

ui::Text* AddLabel(engine::Engine& e, engine::SceneObject* parent, const std::string& text,
                   float size) {
  engine::SceneObject* label = e.CreateObject("Label", parent);
  Place(label, {0.f, 0.f}, {1.f, 1.f});
  auto* t = label->AddComponent<ui::Text>();
  t->SetText(text);
  t->fontSize = size;
  // The label ignores raycasts, so a tap on the words reaches the button beneath. Best fit may
  // shrink the text to 60 per cent: a size of 30 can go down to 18.
  t->alignment = ui::TextAnchor::MiddleCenter;
  t->richText = false;
  t->bestFit = true;
  t->bestFitMinSize = size * 0.6f;
  t->raycastTarget = false;
  return t;
}

engine::SceneObject* AddButton(engine::Engine& e, engine::SceneObject* parent,
                               const std::string& name, const std::string& label,
                               engine::Color color, float textSize, std::function<void()> press) {
  engine::SceneObject* button = e.CreateObject(name, parent);
  button->AddComponent<ui::Image>()->color = color;
  // The button is left without a position; callers pass the returned object to Place.
  button->AddComponent<ui::Button>()->onClick.listeners.Subscribe(std::move(press));
  AddLabel(e, button, label, textSize);
  return button;
}

// Searching backwards from position 0 can only match at the very start, so this is a plain prefix
// test.
bool IsForce(const std::string& name) { return name.rfind("Force", 0) == 0; }

}  // namespace

void TesterGUI::OnCreate() {
  // The sections must be registered before Build runs, because a section added after that shows
  // its lines but gets no buttons.
  TesterPages::AddSdkSections();
  engine::EngineLog::Info("Tovik :: TesterGUI ready (tap the corners, or F2, to open)");
}

bool TesterGUI::IsShown() const { return panel_ && panel_->activeSelf(); }

int TesterGUI::CornerOf(engine::Vec2 p) const {
  const float w = static_cast<float>(engine().screen().width);
  const float h = static_cast<float>(engine().screen().height);
  // On a 1080 by 1920 screen the reach is 0.12 * 1080 = 129.6 pixels both ways, so a tap at (100,
  // 1850) is left of 129.6 and above 1790.4: corner 0.
  const float reach = kCornerFraction * std::min(w, h);
  const bool left = p.x <= reach, right = p.x >= w - reach;
  const bool bottom = p.y <= reach, top = p.y >= h - reach;
  if (top && left) return 0;
  if (top && right) return 1;
  if (bottom && right) return 2;
  if (bottom && left) return 3;
  return -1;
}

void TesterGUI::Tap(engine::Vec2 position) {
  const float now = engine().time().unscaledTime();
  // The limit runs from the first corner, not from the previous tap, and in unscaled time, so
  // slowing or pausing the game's clock does not stretch it.
  if (nextCorner_ > 0 && now - sequenceStarted_ > kUnlockSeconds) nextCorner_ = 0;
  const int corner = CornerOf(position);
  if (corner != kSequence[nextCorner_]) {
    // A wrong tap that lands top left counts as a new first corner. The taps 0, 1, 0, 1, 2, 3
    // therefore open the panel: the third sets the count back to 1 and the rest complete it.
    nextCorner_ = corner == kSequence[0] ? 1 : 0;
    if (nextCorner_ == 1) sequenceStarted_ = now;
    return;
  }
  if (nextCorner_ == 0) sequenceStarted_ = now;
  if (++nextCorner_ < 4) return;
  // Cleared before toggling, so nextCorner_ stays a valid index into kSequence and the next unlock
  // starts from the first corner.
  nextCorner_ = 0;
  Toggle();
}

void TesterGUI::Toggle() {
  Build();
  panel_->SetActive(!panel_->activeSelf());
  dirty_ = true;
  if (IsShown()) Refresh();
}

void TesterGUI::OnFrame() {
  engine::Input& input = engine().input();
  if (input.GetKeyDown("f2")) Toggle();
  // Taps are read while the panel is open too, since the same sequence closes it.
  for (const engine::Touch& touch : input.touches()) {
    if (touch.phase == engine::TouchPhase::Began) Tap(touch.position);
  }
  if (!IsShown()) return;
  // Hidden, the panel costs the two checks above; shown, a refresh four times a second.
  sinceRefresh_ += engine().time().unscaledDeltaTime();
  if (dirty_ || sinceRefresh_ >= kRefreshSeconds) Refresh();
}

void TesterGUI::ShowPage(const std::string& page) {
  Build();
  // Build passes page_ itself here, which is a harmless self-assignment. A name that matches no
  // page deselects every tab, hides every button group and leaves the body empty.
  page_ = page;
  scroll_ = 0;
  for (const TesterPageName& p : TesterPages::kPages) {
    const bool selected = page_ == p.name;
    // The tab and button group are found by the object names given in Build, so renaming them
    // there breaks the switch.
    if (engine::SceneObject* tab = panel_->Find(std::string("Tabs/") + p.name)) {
      if (auto* image = tab->GetComponent<ui::Image>())
        image->color = selected ? kTabSelectedColor : kTabColor;
    }
    if (engine::SceneObject* actions = panel_->Find(std::string("Actions/") + p.name))
      actions->SetActive(selected);
  }
  dirty_ = true;
  if (IsShown()) Refresh();
}

void TesterGUI::Scroll(int lines) {
  // Only the lower bound is applied here; the upper one needs the number of lines, which Refresh
  // knows.
  scroll_ = std::max(0, scroll_ + lines);
  dirty_ = true;
}

void TesterGUI::Refresh() {
  dirty_ = false;
  sinceRefresh_ = 0.f;
  std::vector<std::string> lines;
  for (const TesterSection* section : TesterPages::Of(page_)) {
    // A section may have buttons only.
    if (!section->lines) continue;
    std::vector<std::string> part = section->lines();
    lines.insert(lines.end(), std::make_move_iterator(part.begin()),
                 std::make_move_iterator(part.end()));
  }
  // Scrolling stops with the last line still visible: with 100 lines and a scroll of 120, scroll_
  // becomes 99 and the slice is 99 to 100. With no lines both ends are 0 and the body is empty.
  const int most = std::max(0, static_cast<int>(lines.size()) - 1);
  scroll_ = std::min(scroll_, most);
  const size_t from = static_cast<size_t>(scroll_);
  const size_t to = std::min(lines.size(), from + kMaxBodyLines);
  bodyLines_.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())),
                    lines.begin() + static_cast<std::ptrdiff_t>(to));
  std::string text;
  for (const std::string& line : bodyLines_) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  if (body_) {
    if (auto* t = body_->GetComponent<ui::Text>()) t->SetText(std::move(text));
  }
  for (const DynamicLabel& d : dynamicLabels_) {
    // Labels on hidden pages are skipped; ShowPage activates its group before it refreshes, so
    // they are current when seen.
    if (!d.label || !d.label->activeInHierarchy()) continue;
    if (auto* t = d.label->GetComponent<ui::Text>()) t->SetText(d.text());
  }
}

void TesterGUI::Build() {
  if (panel_) return;
  engine::Engine& e = engine();
  // The panel is a child object, so hiding it leaves this component running and listening for the
  // unlock.
  engine::SceneObject* root = e.CreateObject("Panel", &sceneObject());
  Place(root, {0.f, 0.f}, {1.f, 1.f});
  root->AddComponent<ui::Canvas>()->sortingOrder = kSortingOrder;
  auto* scaler = root->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1080.f, 1920.f};
  scaler->matchWidthOrHeight = 0.5f;
  // The backdrop takes the taps that miss the panel's buttons, so nothing behind is pressed.
  engine::SceneObject* back = e.CreateObject("Background", root);
  Place(back, {0.f, 0.f}, {1.f, 1.f});
  back->AddComponent<ui::Image>()->color = kPanelColor;

  // Tabs along the top, with the close button at their end.
  engine::SceneObject* tabs = e.CreateObject("Tabs", root);
  Place(tabs, {0.01f, 0.935f}, {0.86f, 0.995f});
  const int pageCount = static_cast<int>(std::size(TesterPages::kPages));
  for (int i = 0; i < pageCount; ++i) {
    const TesterPageName& p = TesterPages::kPages[i];
    engine::SceneObject* tab = AddButton(e, tabs, p.name, p.label, kTabColor, 30.f,
                                         [this, name = std::string(p.name)] { ShowPage(name); });
    // Tabs share the width equally with a small gap: with five pages, tab 1 would span 0.204 to
    // 0.396.
    const float w = 1.f / static_cast<float>(pageCount);
    Place(tab, {w * static_cast<float>(i) + 0.004f, 0.f},
          {w * static_cast<float>(i + 1) - 0.004f, 1.f});
  }
  engine::SceneObject* close =
      AddButton(e, root, "Close", "Close", kForceColor, 30.f, [this] { Toggle(); });
  Place(close, {0.87f, 0.935f}, {0.99f, 0.995f});

  // The page's lines, clipped to their box, with buttons to scroll them.
  engine::SceneObject* body = e.CreateObject("Body", root);
  Place(body, {0.02f, 0.3f}, {0.9f, 0.925f});
  body->AddComponent<ui::RectMask>();
  engine::SceneObject* text = e.CreateObject("Text", body);
  Place(text, {0.f, 0.f}, {1.f, 1.f});
  auto* t = text->AddComponent<ui::Text>();
  t->fontSize = 24.f;
  t->alignment = ui::TextAnchor::UpperLeft;
  // Rich text is off so that tags inside a logged message appear as written.
  t->richText = false;
  t->wrapping = false;
  t->overflow = ui::Text::Overflow::Truncate;
  t->raycastTarget = false;
  body_ = text;
  engine::SceneObject* up =
      AddButton(e, root, "ScrollUp", "Up", kTabColor, 28.f, [this] { Scroll(-kScrollLines); });
  Place(up, {0.91f, 0.62f}, {0.99f, 0.925f});
  engine::SceneObject* down =
      AddButton(e, root, "ScrollDown", "Down", kTabColor, 28.f, [this] { Scroll(kScrollLines); });
  Place(down, {0.91f, 0.3f}, {0.99f, 0.61f});

  // Each page's buttons, in a grid under the lines; only the shown page's are active.
  engine::SceneObject* actions = e.CreateObject("Actions", root);
  Place(actions, {0.02f, 0.01f}, {0.98f, 0.29f});
  for (const TesterPageName& p : TesterPages::kPages) {
    engine::SceneObject* group = e.CreateObject(p.name, actions);
    Place(group, {0.f, 0.f}, {1.f, 1.f});
    int index = 0;
    for (const TesterSection* section : TesterPages::Of(p.name)) {
      for (const TesterButton& b : section->buttons) {
        // The grid holds nine buttons a page, counted across all its sections in order; further
        // ones are not made.
        if (index >= kActionColumns * kActionRows) break;
        const int column = index % kActionColumns, row = index / kActionColumns;
        ++index;
        // The action is copied into the button, so replacing the section later does not leave it
        // dangling. Marking the panel dirty afterwards shows the effect at the next check instead
        // of a quarter of a second later.
        auto press = [this, run = b.press] {
          if (run) run();
          dirty_ = true;
        };
        engine::SceneObject* button =
            AddButton(e, group, b.name, b.dynamicLabel ? b.dynamicLabel() : b.label,
                      IsForce(b.name) ? kForceColor : kButtonColor, 28.f, press);
        const float cw = 1.f / kActionColumns, rh = 1.f / kActionRows;
        // Rows fill from the top while y grows upwards, hence the subtraction. Index 4 is column
        // 1, row 1: x from 0.339 to 0.661 and y from 0.353 to 0.647.
        Place(button,
              {cw * static_cast<float>(column) + 0.006f,
               1.f - rh * static_cast<float>(row + 1) + 0.02f},
              {cw * static_cast<float>(column + 1) - 0.006f,
               1.f - rh * static_cast<float>(row) - 0.02f});
        if (b.dynamicLabel) dynamicLabels_.push_back({button->Find("Label"), b.dynamicLabel});
      }
    }
  }
  // Hidden before ShowPage so that it does not refresh yet, and panel_ is set before it because
  // ShowPage calls Build, which would otherwise build a second panel.
  root->SetActive(false);
  panel_ = root;
  ShowPage(page_);
}

nlohmann::json TesterGUI::DumpState(engine::Engine& engine) {
  TesterGUI* gui = engine.FindObjectOfType<TesterGUI>(true);
  if (!gui) return {{"present", false}};
  return {{"present", true},
          {"shown", gui->IsShown()},
          {"page", gui->page_},
          {"lines", gui->bodyLines_.size()}};
}

}  // namespace rampline::sdk
