#pragma once
// The desktop's stand-in for a phone display's top cutout (a notch or camera hole):
// the band's height in pixels comes from the stand-ins' settings file,
//   standins.json: {"display": {"topCutoutPixels": 90}}
// and becomes the top inset of the engine's safe area. The file is looked at again
// while the game runs, so a band can be added, changed or removed without a restart.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/EngineSystem.h"

namespace rampline::platform {

struct TopCutoutReading {
  float pixels = 0.f;  // 0: no cutout
  std::string error;   // set when the file or the value is unusable (pixels is then 0)
};

// Reads the band from `file`; an absent file, or one without the key, is no cutout.
TopCutoutReading ReadTopCutoutSetting(const std::filesystem::path& file);

class DisplayCutoutStandIn final : public engine::EngineSystem {
 public:
  // Frames between two looks at the file's modification time.
  static constexpr int kCheckEveryFrames = 30;

  explicit DisplayCutoutStandIn(std::filesystem::path standinsFile);

  // Reads the file now when it changed since the last read; applies the band.
  void Refresh(engine::Engine& engine);
  void PollEvents(engine::Engine& engine) override;

  float topCutoutPixels() const { return pixels_; }

 private:
  std::filesystem::path file_;
  std::optional<std::filesystem::file_time_type> seen_;  // empty: absent when last looked
  bool readOnce_ = false;
  int framesToCheck_ = 0;
  float pixels_ = 0.f;
};

}  // namespace rampline::platform
