/*
 * Turns touches into pointer events and gathers UI geometry for drawing, with WalkUi supplying the
 * active elements in drawing order for both. On a touch-down, LateFrame finds the frontmost
 * graphic, climbs to the nearest object with a handler and keeps it in pressed_ under the finger's
 * id until release. A click needs the release to resolve to that same object. BuildDrawList walks
 * twice, first to prepare graphics and then to emit their triangles. PressByPath skips hit testing
 * and calls the button or handlers directly.
 */
#include "engine/ui/UiSystem.h"

#include "engine/Engine.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiWalk.h"

namespace rampline::engine::ui {
namespace {

// The result is a separate vector, so a handler that adds components to the object does not
// disturb the loop calling it.
std::vector<PointerHandler*> HandlersOn(SceneObject& object) {
  std::vector<PointerHandler*> out;
  for (const auto& c : object.components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c.get())) out.push_back(h);
  }
  return out;
}

template <class Fn>
void Dispatch(SceneObject* target, Fn&& fn) {
  // A touch-down that found no handler comes here with a null target.
  if (!target) return;
  for (PointerHandler* h : HandlersOn(*target)) fn(*h);
}

}  // namespace

SceneObject* RaycastUi(Engine& engine, Vec2 point) {
  SceneObject* top = nullptr;
  WalkUi(engine, [&](const UiVisit& v) {
    if (!v.blocksRaycasts || (v.clip && !v.clip->Contains(point))) return;
    for (Graphic* g : v.object.GetComponents<Graphic>()) {
      if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
      // The inverse matrix brings the pixel into the element's own units, so a scaled or rotated
      // element is tested against its plain rectangle. At scale 2 and offset 100, pixel 140
      // becomes local 20.
      const Vec4 local = glm::inverse(v.frame.toScreen) * Vec4(point, 0.f, 1.f);
      if (v.frame.rect.Contains(Vec2(local))) {
        top = &v.object;  // later in drawing order lies in front
        break;
      }
    }
  });
  return top;
}

bool IsPointerOverUi(Engine& engine, Vec2 point) { return RaycastUi(engine, point) != nullptr; }

// A hit on a label without handlers climbs to the button that contains it.
SceneObject* PointerTargetFor(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->parent()) {
    if (!HandlersOn(*o).empty()) return o;
  }
  return nullptr;
}

void UiSystem::LateFrame(Engine& engine) {
  if (engine.input().GetKeyDown(kBackKeyName)) DispatchBackKey(engine);
  for (const Touch& touch : engine.input().touches()) {
    const PointerEvent event{touch.fingerId, touch.position};
    if (touch.phase == TouchPhase::Began) {
      SceneObject* target = PointerTargetFor(RaycastUi(engine, touch.position));
      pressed_[touch.fingerId] = target;
      Dispatch(target, [&](PointerHandler& h) { h.OnPointerDown(event); });
    } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
      auto it = pressed_.find(touch.fingerId);
      if (it == pressed_.end()) continue;
      SceneObject* target = it->second.IsUsable() ? it->second.get() : nullptr;
      // Erased before any handler runs, because a handler that unloads the scene would clear
      // pressed_ and leave the iterator dangling.
      pressed_.erase(it);
      if (!target || !target->activeInHierarchy()) continue;
      Dispatch(target, [&](PointerHandler& h) { h.OnPointerUp(event); });
      // Targets are compared after climbing, so sliding from a button's label to its edge still
      // clicks, while sliding off it gives only the up. A cancelled touch never clicks.
      if (touch.phase == TouchPhase::Ended &&
          PointerTargetFor(RaycastUi(engine, touch.position)) == target) {
        Dispatch(target, [&](PointerHandler& h) { h.OnPointerClick(event); });
      }
    }
  }
  // A press whose finger vanished without an end (focus loss) is forgotten.
  for (auto it = pressed_.begin(); it != pressed_.end();) {
    bool present = false;
    for (const Touch& t : engine.input().touches()) present = present || t.fingerId == it->first;
    it = present ? std::next(it) : pressed_.erase(it);
  }
}

// A finger held across the unload sends no up or click to the old scene's objects.
void UiSystem::SceneUnloading(Engine&, Scene&) { pressed_.clear(); }

UiDrawList BuildDrawList(Engine& engine) {
  UiDrawList list;
  // Glyphs are rasterised first: a font atlas may be replaced by a larger one while
  // they are added, and every quad must point at the final texture.
  WalkUi(engine, [](const UiVisit& v) {
    for (Graphic* g : v.object.GetComponents<Graphic>()) {
      if (g->IsActiveAndEnabled()) g->Prepare(v.frame);
    }
  });
  WalkUi(engine, [&](const UiVisit& v) {
    UiMeshBuilder builder(list, v.frame.toScreen, v.clip, v.alpha);
    for (Graphic* g : v.object.GetComponents<Graphic>()) {
      if (g->IsActiveAndEnabled()) g->Populate(builder, v.frame);
    }
  });
  return list;
}

bool PressByPath(Engine& engine, std::string_view path) {
  SceneObject* object = engine.FindByPath(path);
  if (!object || !object->activeInHierarchy()) return false;
  if (auto* button = object->GetComponent<Button>()) return button->Press();
  auto handlers = HandlersOn(*object);
  if (handlers.empty()) return false;
  const PointerEvent event{0, {}};
  for (PointerHandler* h : handlers) h->OnPointerDown(event);
  // Handlers are looked up again before the up and the click, since the previous call may have
  // disabled or removed some.
  for (PointerHandler* h : HandlersOn(*object)) h->OnPointerUp(event);
  for (PointerHandler* h : HandlersOn(*object)) h->OnPointerClick(event);
  return true;
}

// Clip and alpha are not consulted, so text scrolled outside a mask is listed too.
std::vector<std::pair<std::string, std::string>> VisibleTexts(Engine& engine) {
  std::vector<std::pair<std::string, std::string>> out;
  WalkUi(engine, [&](const UiVisit& v) {
    for (Text* t : v.object.GetComponents<Text>()) {
      if (t->IsActiveAndEnabled()) out.emplace_back(v.object.Path(), t->text);
    }
  });
  return out;
}

void InstallUi(Engine& engine) {
  // A second UiSystem would deliver every touch twice.
  if (!engine.GetSystem<UiSystem>()) engine.AddSystem(std::make_unique<UiSystem>());
}

}  // namespace rampline::engine::ui
