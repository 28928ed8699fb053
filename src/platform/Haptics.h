#pragma once
// Haptic feedback of the device: the two pulses the game uses. The desktop build
// has no vibration motor and logs each pulse; an Android backend replaces it.
#include <memory>

namespace rampline::platform {

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void LightImpact() = 0;
  virtual void RigidImpact() = 0;
};

// Writes one engine log line per pulse.
class DesktopHaptics final : public IHaptics {
 public:
  void LightImpact() override;
  void RigidImpact() override;
};

// The process-wide haptics backend (the desktop one until another is installed).
IHaptics& Haptics();
// Installs a backend (null restores the desktop one); returns the previous one.
std::unique_ptr<IHaptics> SetHaptics(std::unique_ptr<IHaptics> backend);

}  // namespace rampline::platform
