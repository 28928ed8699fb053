#pragma once
// Shared set-up of the renderer tests: an engine over a scratch content folder (or
// the shipped content), the render types registered, a scene written from a string.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/RenderTypes.h"
#include "support/UniqueTempDir.h"
#ifdef RAMPLINE_RENDER_DRAWS_UI
#include "engine/ui/Ui.h"
#endif
#ifdef RAMPLINE_RENDER_TESTS_AUDIO
#include "engine/audio/Audio.h"
#endif

namespace rampline::engine::render::testing {

// The scratch folders of this test program, removed when it ends (the engines reading them
// are gone by then).
struct ScratchDirs {
  std::vector<std::filesystem::path> all;
  ~ScratchDirs() {
    std::error_code ignored;
    for (const auto& dir : all) std::filesystem::remove_all(dir, ignored);
  }
};

inline std::filesystem::path ScratchDir(const std::string& name) {
  static ScratchDirs made;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = rampline::testing::MakeUniqueTempDir(
      "rampline-render-" + std::string(info->test_suite_name()) + "." + info->name() + "." + name);
  std::filesystem::create_directories(dir / "scenes");
  made.all.push_back(dir);
  return dir;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

inline void RegisterAll() {
#ifdef RAMPLINE_RENDER_TESTS_AUDIO
  audio::RegisterAudioTypes();
#endif
#ifdef RAMPLINE_RENDER_DRAWS_UI
  ui::RegisterUiTypes();
#endif
  RegisterRenderTypes();  // after the UI: its texture loader also reads render targets
}

// An engine over `contentRoot`; the renderer is installed by the test.
inline std::unique_ptr<Engine> MakeEngine(const std::filesystem::path& contentRoot,
                                          uint64_t seed = 7) {
  RegisterAll();
  EngineConfig config;
  config.contentRoot = contentRoot;
  config.seed = seed;
  return std::make_unique<Engine>(std::move(config));
}

inline void RunFrames(Engine& engine, int frames, double dt = 1.0 / 60.0) {
  for (int i = 0; i < frames; ++i) engine.RunFrame(dt);
}

}  // namespace rampline::engine::render::testing
