/*
 * Passes crash-report data on to the platform's shared crash reporter and keeps no state of its
 * own. Numbers and booleans are turned into text first, so the reporter is handed strings for
 * every custom key. OnInitialize confirms the start and then writes the version keys that
 * TovikCoreModules::Entries lists, through the same SetCustomKey that other callers use.
 * RegisterCrashlyticsTypes ties the service to its interface in the framework.
 */
#include "sdk/FirebaseCrashlyticsService.h"

#include <charconv>
#include <mutex>

#include "engine/EngineLog.h"
#include "framework/core/Core.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/core/TypeName.h"
#include "platform/ApplicationInfo.h"
#include "platform/CrashReporter.h"

namespace rampline::sdk {
namespace {

constexpr const char* kTovikVersion = "1.32.0 - IS";
constexpr const char* kBundleVersion = "1.0.0";
constexpr const char* kProductName = "Rampline";

// Shortest round-trip text with '.' as the decimal point, whatever the locale.
std::string FloatText(float value) {
  // The shortest form of a float fits well within 32 characters, so "0" is only a fallback. As an
  // example, 0.1f becomes "0.1", where std::to_string would give "0.100000". The text is built
  // from the range up to end because to_chars writes no terminating zero.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

}  // namespace

std::vector<std::pair<std::string, std::string>> TovikCoreModules::Entries() {
  std::vector<std::pair<std::string, std::string>> modules{
      {"Talvane.Core", "3.4.0"},
      {"Talvane.Core.Config", "3.4.0"},
      {"Talvane.Core.Exceptions", "3.4.0"},
      {"Talvane.Core.FrameHost", "3.4.0"},
      {"Talvane.Core.NativeProxy", "3.4.0"},
      {"Talvane.Core.Threading", "3.4.0"},
      {"Talvane.Core.Text", "3.4.0"},
      {"Talvane.Core.Fonts", "3.4.0"},
      {"Talvane.Core.Cryptography", "3.4.0"},
      {"Talvane.Core.Reflection", "3.4.0"},
      {"Talvane.FilteredLogger", "2.6.1"},
      {"Talvane.LoggerConfigurator", "2.6.1"},
      {"Talvane.Json", "2.2.0"},
      {"Talvane.Files", "2.2.0"},
      {"Talvane.Network", "2.3.0"},
      {"Talvane.Network.Downloads", "2.3.0"},
      {"Talvane.Localization", "4.1.2"},
      {"Talvane.Localization.Labels", "4.1.2"},
      {"Talvane.Localization.Bidi", "4.1.2"},
      {"Talvane.Consent", "1.9.0"},
      {"Talvane.Consent.Storage", "1.9.0"},
      {"Talvane.Consent.PrivacyPopup", "1.9.0"},
      {"Talvane.ApplicationMetadata", "1.2.0"},
      {"Talvane.CrossPromo", "5.0.3"},
      {"Talvane.CrossPromo.Plimo", "5.0.3"},
      {"Talvane.CrossPromo.Views", "5.0.3"},
      {"Talvane.Assets", "2.8.0"},
      {"Tovik.Ads", "1.32.0"},
      {"Tovik.Analytics", "1.32.0"},
      {"Tovik.RemoteConfig", "1.32.0"},
      {"Tovik.Messaging", "1.32.0"},
  };
  // These three rows are not modules, but they share the list so that OnInitialize stamps them in
  // the same loop. The identifier is asked from the platform at each call, which is why the list
  // is built at run time.
  modules.emplace_back("BundleVersion", kBundleVersion);
  modules.emplace_back("ProductName", kProductName);
  modules.emplace_back("ApplicationIdentifier", platform::ApplicationIdentifier());
  return modules;
}

void AndroidFirebaseCrashlyticsService::StartService(std::function<void(bool success)> done) {
  engine::EngineLog::Info(ServiceTypeName() + "::Initialize");
  Initialize(std::move(done));
}

void AndroidFirebaseCrashlyticsService::OnInitialize(InitializeCallback callback) {
  // The start is reported before any key is written, so it does not depend on the stamping below.
  callback(true);
  // The explicit std::string matters: a plain const char* converts to bool before it converts to
  // std::string, so the bool overload would be chosen and the key would read "true" instead of the
  // version.
  SetCustomKey("Tovik Version", std::string(kTovikVersion));
  for (const auto& [module, version] : TovikCoreModules::Entries()) SetCustomKey(module, version);
}

void AndroidFirebaseCrashlyticsService::OnDeinitialize(DeinitializeCallback callback) {
  callback();
}

void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key,
                                                     const std::string& value) {
  platform::CrashReporter::Shared().SetCustomKey(key, value);
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, int value) {
  platform::CrashReporter::Shared().SetCustomKey(key, std::to_string(value));
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, float value) {
  platform::CrashReporter::Shared().SetCustomKey(key, FloatText(value));
}
// Written as words, so a flag cannot be confused with an int key holding 1 or 0.
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, bool value) {
  platform::CrashReporter::Shared().SetCustomKey(key, value ? "true" : "false");
}
void AndroidFirebaseCrashlyticsService::LogMessage(const std::string& message) {
  platform::CrashReporter::Shared().LogMessage(message);
}
void AndroidFirebaseCrashlyticsService::SetUserId(const std::string& id) {
  platform::CrashReporter::Shared().SetUserId(id);
}
void AndroidFirebaseCrashlyticsService::LogException(const std::string& exception) {
  platform::CrashReporter::Shared().LogException(exception);
}
void AndroidFirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
  platform::CrashReporter::Shared().SetCollectionEnabled(enabled);
}
void AndroidFirebaseCrashlyticsService::CrashlyticsCrash() {
  platform::CrashReporter::Shared().CrashTest();
}

void RegisterCrashlyticsTypes() {
  // The flag makes repeated or concurrent calls register once; a concurrent caller waits until the
  // first has finished.
  static std::once_flag once;
  std::call_once(once, [] {
    Talvane::ReflectionUtility::Register<IFirebaseCrashlyticsService,
                                                     Talvane::ICoreServiceBase>();
    Talvane::Core::RegisterService<AndroidFirebaseCrashlyticsService,
                                   IFirebaseCrashlyticsService>();
  });
}

}  // namespace rampline::sdk
