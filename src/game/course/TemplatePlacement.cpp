/*
 * Reads a template's root placement from its JSON data, falling back to the origin or no rotation
 * when the value is unusable.
 */
#include "game/course/TemplatePlacement.h"

namespace rampline::game {
namespace {

// Writes out only after all three entries prove to be numbers, so a failed read leaves the
// caller's default untouched.
bool ReadVec3(const engine::Template& source, const char* key, engine::Vec3& out) {
  const auto& root = source.root();
  auto it = root.find(key);
  if (it == root.end() || !it->is_array() || it->size() != 3) return false;
  for (const auto& v : *it) {
    if (!v.is_number()) return false;
  }
  out = engine::Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
  return true;
}

}  // namespace

engine::Vec3 TemplatePosition(const engine::Template& source) {
  engine::Vec3 p(0.f, 0.f, 0.f);
  ReadVec3(source, "position", p);
  return p;
}

engine::Quat TemplateRotation(const engine::Template& source) {
  engine::Vec3 euler(0.f, 0.f, 0.f);
  if (!ReadVec3(source, "rotation", euler)) return engine::Quat(1.f, 0.f, 0.f, 0.f);
  return engine::QuatFromEulerDegrees(euler);
}

}  // namespace rampline::game
