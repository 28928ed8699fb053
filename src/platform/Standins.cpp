/*
 * Sets up one run in a fixed order: the settings are loaded first, so that whatever is installed
 * after them can already read its section, then come the message channel, the native classes, the
 * crash reporter's directory and the web-view screen.
 */
#include "platform/Standins.h"

#include "platform/AnalyticsStandin.h"
#include "platform/DeviceUtility.h"
#include "platform/NativeMessages.h"
#include "platform/PrivacyPopupStandin.h"
#include "platform/PushMessagingStandin.h"
#include "platform/CrashReporter.h"
#include "platform/RemoteConfigStandin.h"
#include "platform/WebViewAdScreen.h"

namespace rampline::platform {

void InstallStandins(engine::Engine& engine, const StandinOptions& options) {
  StandinSettings::Load(options);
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
