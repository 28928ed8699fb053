/*
 * Checks the desktop haptics log lines, then that a counter installed with SetHaptics gets the
 * pulses until SetHaptics(nullptr) takes it out and brings the desktop backend back.
 */
#include "platform/Haptics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

class CountingHaptics final : public IHaptics {
 public:
  int light = 0, rigid = 0;
  void LightImpact() override { ++light; }
  void RigidImpact() override { ++rigid; }
};

TEST(HapticsTest, DesktopBackendLogsEachPulse) {
  std::vector<std::string> lines;
  const int token = engine::EngineLog::Subscribe([&](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Info) lines.push_back(e.message);
  });
  Haptics().LightImpact();
  Haptics().RigidImpact();
  // Unsubscribed before the check, because the callback writes to the local `lines` by reference.
  engine::EngineLog::Unsubscribe(token);
  EXPECT_EQ(lines, (std::vector<std::string>{"Haptics: light impact", "Haptics: rigid impact"}));
}

TEST(HapticsTest, AnInstalledBackendReceivesThePulsesUntilRemoved) {
  auto counting = std::make_unique<CountingHaptics>();
  // Stays valid after the move: the installed backend owns the counter until SetHaptics(nullptr)
  // hands it back as `previous`.
  CountingHaptics* raw = counting.get();
  SetHaptics(std::move(counting));
  Haptics().LightImpact();
  Haptics().RigidImpact();
  Haptics().RigidImpact();
  EXPECT_EQ(raw->light, 1);
  EXPECT_EQ(raw->rigid, 2);
  std::unique_ptr<IHaptics> previous = SetHaptics(nullptr);
  EXPECT_EQ(previous.get(), raw);
  EXPECT_NE(dynamic_cast<DesktopHaptics*>(&Haptics()), nullptr);
}

}  // namespace
}  // namespace rampline::platform
