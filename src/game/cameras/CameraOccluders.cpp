#include "game/cameras/CameraOccluders.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

#ifdef RAMPLINE_GAME_HAS_RENDER
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#endif

namespace rampline::game {

CameraOccluders::~CameraOccluders() { RestoreAll(); }

int CameraOccluders::seeThroughCount() const {
  return static_cast<int>(std::count_if(changed_.begin(), changed_.end(),
                                        [](const auto& kv) { return !kv.second.hidden; }));
}

int CameraOccluders::hiddenCount() const {
  return static_cast<int>(changed_.size()) - seeThroughCount();
}

#ifdef RAMPLINE_GAME_HAS_RENDER

void CameraOccluders::Restore(const engine::render::MeshRenderer* key, Changed& c) {
  engine::render::MeshRenderer* r = c.renderer.get();
  auto own = own_.find(key);
  if (r && own != own_.end()) {
    r->materials = own->second.materials;
    r->SetEnabled(own->second.enabled);
  }
  if (own != own_.end()) own_.erase(own);
}

void CameraOccluders::RestoreAll() {
  for (auto& [key, c] : changed_) Restore(key, c);
  changed_.clear();
  own_.clear();
}

namespace {

// The car's drawn parts on `lens`'s picture (the corners of each part's box), grown
// by CameraOccluders::kFadeMargin; empty when none is in front of the lens.
engine::Vec4 FadeWindowFor(const engine::render::Camera& lens, engine::SceneObject& car) {
  engine::Vec2 a(std::numeric_limits<float>::max()), b(std::numeric_limits<float>::lowest());
  bool seen = false;
  ForEachDrawnPart(car, [&](engine::SceneObject& o, const engine::render::Mesh& mesh) {
    const engine::Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
    for (int i = 0; i < 8; ++i) {
      const engine::Vec3 corner(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
      const engine::Vec3 p = lens.WorldToScreenPoint(o.transform().TransformPoint(corner));
      if (p.z <= 0.f) continue;
      a = glm::min(a, engine::Vec2(p));
      b = glm::max(b, engine::Vec2(p));
      seen = true;
    }
  });
  if (!seen) return engine::Vec4(0.f);
  const engine::Vec2 margin = (b - a) * CameraOccluders::kFadeMargin + engine::Vec2(8.f);
  return engine::Vec4(a - margin, b + margin);
}

}  // namespace

void CameraOccluders::Update(engine::Engine& engine, const engine::Vec3& camera,
                             engine::SceneObject& car, const engine::render::Camera* lens) {
  // Destroyed solids (a collected coin) need nothing back.
  for (auto it = changed_.begin(); it != changed_.end();) {
    if (!it->second.renderer) {
      own_.erase(it->first);
      it = changed_.erase(it);
    } else {
      ++it;
    }
  }
  FindViewBlockers(engine, camera, DrawnCentre(car, cache_), &car, cache_, &own_, blockers_, lens);
  for (auto& [key, c] : changed_) ++c.clearFrames;
  for (const ViewBlocker& b : blockers_) {
    auto [it, added] = changed_.try_emplace(b.renderer);
    Changed& c = it->second;
    if (added) {
      c.renderer = b.renderer;
      own_[b.renderer] = OwnLook{b.renderer->enabled(), b.renderer->materials};
      for (const auto& m : b.renderer->materials) {
        auto copy = m ? m->Clone() : std::make_shared<engine::render::Material>();
        copy->transparent = true;
        copy->color.a = std::min(copy->color.a, kSeeThroughAlpha);
        c.seeThrough.push_back(std::move(copy));
      }
      if (c.seeThrough.empty()) {
        auto copy = std::make_shared<engine::render::Material>();
        copy->transparent = true;
        copy->color.a = kSeeThroughAlpha;
        c.seeThrough.push_back(std::move(copy));
      }
    }
    c.clearFrames = 0;
    // Once flown into, a solid stays hidden until the view is clear of it.
    // So is one that fills the picture from right in front of the lens: drawn
    // see-through, it would still be a band across the screen.
    c.hidden = c.hidden || b.kind == CameraViewBlock::Kind::Inside ||
               b.kind == CameraViewBlock::Kind::Fills;
  }
  // A solid drawn see-through fades only over the car and a margin round it: the rest
  // of a crossbar stays as it is, rather than a translucent band across the screen.
  engine::Vec4 window(0.f);
  if (lens) window = FadeWindowFor(*lens, car);
  for (auto it = changed_.begin(); it != changed_.end();) {
    Changed& c = it->second;
    if (c.clearFrames > (c.hidden ? kHoldFrames : 0)) {
      Restore(it->first, c);
      it = changed_.erase(it);
      continue;
    }
    engine::render::MeshRenderer* r = c.renderer.get();
    if (c.hidden) {
      r->SetEnabled(false);
    } else {
      for (const auto& m : c.seeThrough) m->fadeWindow = window;
      r->materials = c.seeThrough;
    }
    ++it;
  }
}

#else

void CameraOccluders::Restore(const engine::render::MeshRenderer*, Changed&) {}
void CameraOccluders::RestoreAll() {}
void CameraOccluders::Update(engine::Engine&, const engine::Vec3&, engine::SceneObject&,
                             const engine::render::Camera*) {}

#endif

}  // namespace rampline::game
