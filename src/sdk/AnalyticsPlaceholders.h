#pragma once
// Provisional analytics and attribution side of the SDK, as far as start-up calls it:
// the analytics bridge, the app-instance id receiver, the ad analytics, attribution
// with its conversion time-out, and the conversion-value reporters. The full analytics
// side replaces this file and its source.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "framework/core/CoreService.h"
#include "engine/Event.h"
#include "platform/NativeMessages.h"

namespace rampline::sdk {

using EventParameters = std::vector<std::pair<std::string, std::string>>;

enum class AdType { interstitial = 0, rewarded = 1, banner = 2 };

struct FirebaseBinding {
  static constexpr const char* kClassName = "com.ardenza.sdk.firebase.core.Analytics";
  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const EventParameters& parameters);
  // Only once per install: the preference "event_" + name + "_tracked".
  static void LogEventOnce(const std::string& name);
  static void SetConsent(bool enabled);
  static void SetProperty(const std::string& name, const std::string& value);
  static void RequestAppInstanceId();
};

class FirebaseManager : public engine::Component, public platform::NativeMessageReceiver {
 public:
  static constexpr const char* kObjectName = "FirebaseManager";
  static inline std::string AppInstanceId;
  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
};

class AnalyticsTracker : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AnalyticsTracker";
  void TrackDisplay(AdType type, const std::string& placement);
  void TrackFill(AdType type);
  void TrackAdFail(AdType type, const std::string& placement);
  void TrackNoTablet();
};

class AttributionListener;

class AppsFlyerProvider : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AppsFlyerProvider";
  static constexpr float kConversionTimeoutSeconds = 10.f;

  bool hasGdprConsent = false;
  bool HasConversionData = false;
  engine::Event<> ReceivedConversionData;

  void Initialize(const std::string& appId, const std::string& devKey);
  void ConversionArrived(bool success, const std::string& data);

 private:
  std::shared_ptr<AttributionListener> listener_;
};

// The crash-report service's contract; a framework service when one is registered.
class IFirebaseCrashlyticsService : public virtual Talvane::ICoreServiceBase {
 public:
  virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
  virtual void SetCustomKey(const std::string& key, int value) = 0;
  virtual void SetCustomKey(const std::string& key, float value) = 0;
  virtual void SetCustomKey(const std::string& key, bool value) = 0;
  virtual void LogMessage(const std::string& message) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void LogException(const std::string& exception) = 0;
  virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
};

class ConversionValueReporter {
 public:
  virtual ~ConversionValueReporter() = default;
  // Disabled on this platform: no conversion value is produced.
  bool enabled = false;
  virtual void SetLifetimeRevenue(double) {}
};
class StandardConversionValueReporter : public ConversionValueReporter {};
class MidCoreConversionValueReporter : public ConversionValueReporter {};

}  // namespace rampline::sdk
