#include "platform/Standins.h"

#include <memory>

#include "engine/Engine.h"
#include "engine/EngineSystem.h"
#include "platform/AnalyticsStandin.h"
#include "platform/CrashReporter.h"
#include "platform/DeviceUtility.h"
#include "platform/NativeMessages.h"
#include "platform/PrivacyPopupStandin.h"
#include "platform/PushMessagingStandin.h"
#include "platform/RemoteConfigStandin.h"
#include "platform/WebViewAdScreen.h"

namespace rampline::platform {
namespace {

// The records are buffered: written out once a frame, when the application goes to
// the background (it may not come back) and when the engine shuts down.
class StandinRecordFlush : public engine::EngineSystem {
 public:
  void Render(engine::Engine& /*engine*/) override { StandinSettings::FlushRecords(); }
  void ApplicationPaused(engine::Engine& /*engine*/, bool paused) override {
    if (paused) StandinSettings::FlushRecords();
  }
  void Shutdown(engine::Engine& /*engine*/) override { StandinSettings::CloseRecords(); }
};

}  // namespace

void InstallStandins(engine::Engine& engine, const StandinOptions& options) {
  StandinSettings::Load(options);
  if (!engine.GetSystem<StandinRecordFlush>()) {
    engine.AddSystem(std::make_unique<StandinRecordFlush>());
  }
  InstallNativeMessages(engine);
  RemoteConfigStandin::Install();
  AnalyticsStandin::Install();
  DeviceUtility::Install();
  PrivacyPopupStandin::Install();
  PushMessagingStandin::Install();
  CrashReporter::Shared().SetDataDirectory(options.dataDir);
  WebViewAdScreen::Of(engine);
}

}  // namespace rampline::platform
