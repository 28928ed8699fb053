// The sun follows the weather preset; the fireworks of a broken marker sound once
// per particle lifetime.
#include <gtest/gtest.h>

#include "course_fixture.h"
#include "engine/render/Light.h"
#include "game/course/FireworksSoundEffect.h"
#include "game/course/LightPresetSwapper.h"

namespace rampline::game::testing {
namespace {

using Json = nlohmann::json;
using engine::Color;

class SunAndFireworks : public CourseFixture {};

TEST_F(SunAndFireworks, LightPresetsSetColourShadowAndAngle) {
  struct Case {
    int preset;
    Color color;
    float shadow;
    bool turned;
  };
  const Color authored{1.f, 0.9f, 0.8f, 1.f};
  // Presets 3 and 4 share this colour and its shadow strength of 0.3.
  const Color rain{0.41960785f, 0.4392157f, 0.5647059f, 1.f};
  // Preset 1 is the one that turns the sun. Presets 0 and 7 must leave the authored colour, shadow
  // and angle as they were loaded.
  const Case cases[] = {
      {0, authored, 0.7f, false},
      {1, {0.98039216f, 0.59607846f, 0.31764707f, 1.f}, 0.7f, true},
      {2, {0.05490196f, 0.03529412f, 0.16470589f, 1.f}, 0.1f, false},
      {3, rain, 0.3f, false},
      {4, rain, 0.3f, false},
      {7, authored, 0.7f, false},
  };
  // A new world for each case means every preset starts from the authored light and not from the
  // previous preset's result.
  for (const Case& c : cases) {
    MakeEngine();
    LoadObjects(
        {{{"name", "Sun"},
          {"rotation", {50, -30, 0}},
          {"components",
           Json::array({{{"type", "Light"}, {"color", {1, 0.9, 0.8}}, {"shadowStrength", 0.7}},
                        {{"type", "LightPresetSwapper"}}})}}});
    engine::SceneObject* sun = engine->FindObject("Sun");
    // Taken before the swap, as it is the expected rotation for every preset that does not turn
    // the sun.
    const engine::Quat before = sun->transform().rotation();
    sun->GetComponent<LightPresetSwapper>()->SwapLightPreset(c.preset);
    auto* light = sun->GetComponent<engine::render::Light>();
    EXPECT_NEAR(light->color.r, c.color.r, 1e-6f) << c.preset;
    EXPECT_NEAR(light->color.g, c.color.g, 1e-6f) << c.preset;
    EXPECT_NEAR(light->color.b, c.color.b, 1e-6f) << c.preset;
    EXPECT_NEAR(light->shadowStrength, c.shadow, 1e-6f) << c.preset;
    // The turned angle is absolute: it replaces the authored (50, -30, 0) and is not added to it.
    const engine::Quat expected =
        c.turned ? engine::QuatFromEulerDegrees(engine::Vec3(19.f, -32.f, 5.f)) : before;
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 when
    // the angles match. Its absolute value covers both.
    EXPECT_NEAR(std::fabs(glm::dot(sun->transform().rotation(), expected)), 1.f, 1e-5f) << c.preset;
  }
}

TEST_F(SunAndFireworks, FireworksSoundOncePerParticleLifetimeWhileSoundIsOn) {
  struct Case {
    int sound;
    int expected;  // over 1.1 s with a 0.5 s lifetime: at 0, 0.5 and 1.0
  };
  // The scratch folder starts without sounds, while the settings written in SetUp name this clip.
  // It has to be copied in before the engine plays it.
  std::filesystem::create_directories(root / "sounds");
  std::filesystem::copy_file(std::filesystem::path(RAMPLINE_CONTENT_DIR) / "sounds/fireworks.wav",
                             root / "sounds/fireworks.wav");
  for (const Case& c : {Case{1, 3}, Case{0, 0}}) {
    MakeEngine({{"Sound", c.sound}});
    LoadObjects({{{"name", "Fireworks"},
                  {"components", Json::array({{{"type", "ParticleSystem"}, {"startLifetime", 0.5}},
                                              {{"type", "FireworksSoundEffect"}}})}}});
    auto* effect = engine->FindObject("Fireworks")->GetComponent<FireworksSoundEffect>();
    // 66 frames of 1/60 s make 1.1 s. That is well past the third sound at 1.0 and well before a
    // fourth at 1.5, so rounding in the frame times cannot change the count.
    for (int i = 0; i < 66; ++i) Frame();
    EXPECT_EQ(effect->soundsPlayed(), c.expected) << "sound " << c.sound;
  }
}

}  // namespace
}  // namespace rampline::game::testing
