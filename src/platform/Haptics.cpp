/*
 * Owns the one haptics backend of the process, created as the logging desktop version on first
 * use.
 */
#include "platform/Haptics.h"

#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

std::unique_ptr<IHaptics>& Backend() {
  static std::unique_ptr<IHaptics> backend = std::make_unique<DesktopHaptics>();
  return backend;
}

}  // namespace

void DesktopHaptics::LightImpact() { engine::EngineLog::Info("Haptics: light impact"); }

void DesktopHaptics::RigidImpact() { engine::EngineLog::Info("Haptics: rigid impact"); }

IHaptics& Haptics() { return *Backend(); }

// The caller receives ownership of the old backend, and references obtained earlier from Haptics()
// die with it.
std::unique_ptr<IHaptics> SetHaptics(std::unique_ptr<IHaptics> backend) {
  std::unique_ptr<IHaptics> previous = std::move(Backend());
  Backend() = backend ? std::move(backend) : std::make_unique<DesktopHaptics>();
  return previous;
}

}  // namespace rampline::platform
