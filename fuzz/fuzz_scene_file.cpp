// Any byte string as a scene file among the shipped content: it either loads and runs three
// frames or is refused with a content error; it never crashes the game.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameAssembly.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace fs = std::filesystem;

namespace {

// A content folder that shows the shipped content, with a scenes folder of its own for the
// scene under test.
fs::path MakeContentRoot() {
  std::string pattern = (fs::temp_directory_path() / "rampline-fuzz-scene-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  const fs::path root = pattern;
  for (const auto& entry : fs::directory_iterator(RAMPLINE_CONTENT_DIR)) {
    if (entry.path().filename() == "scenes") continue;
    fs::create_directory_symlink(entry.path(), root / entry.path().filename());
  }
  fs::create_directories(root / "scenes");
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rampline::engine::EngineLog::SetEchoInfo(false);
  rampline::cli::RegisterAllTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path root = MakeContentRoot();
  {
    std::ofstream out(root / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  rampline::engine::EngineConfig config;
  config.contentRoot = root;
  rampline::engine::Engine engine(std::move(config));
  rampline::cli::InstallSystems(engine, rampline::cli::Presentation::Null, 320, 240);
  if (!engine.LoadSceneNow("Fuzz")) return 0;
  for (int frame = 0; frame < 3; ++frame) engine.RunFrame(1.0 / 60.0);
  return 0;
}
