/*
 * Implements the start and stop of both service bases around the shared isInitialized_ flag.
 * CoreService takes its hook's result at once, while AsyncCoreService waits for the hook's
 * callback and raises events around it. Both answer the facade even when there is nothing to do.
 */
#include "framework/core/CoreService.h"

#include <memory>

#include "framework/core/Log.h"

namespace Talvane {

std::string ICoreServiceBase::ServiceTypeName() const {
  return FilteredLogger::RuntimeTypeName(*this);
}

void CoreService::Initialize() {
  if (isInitialized_) {
    Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                       ServiceTypeName());
    return;
  }
  // A failed start leaves the flag false, so the service may be started again.
  isInitialized_ = OnInitialize();
}

void CoreService::Deinitialize() {
  if (!isInitialized_) {
    Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                       ServiceTypeName());
    return;
  }
  OnDeinitialize();
  // Cleared after the hook, which therefore still sees the service as initialized.
  isInitialized_ = false;
}

void CoreService::StartService(std::function<void(bool success)> done) {
  Initialize();
  // Reports the flag, so starting a running service answers true.
  if (done) done(isInitialized_);
}

void CoreService::StopService(std::function<void()> done) {
  Deinitialize();
  if (done) done();
}

void AsyncCoreService::Initialize(InitializeCallback callback) {
  if (isInitialized_) {
    Log::WarningFormat("Cannot initialize service of type '{0}'. It's already initialized.",
                       ServiceTypeName());
    if (callback) callback(true);
    return;
  }
  WillInitialize();
  // A service that answers twice is heard once.
  auto answered = std::make_shared<bool>(false);
  // Captures a plain `this`, so the service must outlive its answer; the callback StartNext passes
  // holds a shared reference for that.
  OnInitialize([this, answered, callback = std::move(callback)](bool success) {
    if (*answered) return;
    *answered = true;
    isInitialized_ = success;
    if (success) {
      InitializationSucceeded();
    } else {
      InitializationFailed();
    }
    if (callback) callback(success);
  });
}

void AsyncCoreService::Deinitialize(DeinitializeCallback callback) {
  if (!isInitialized_) {
    Log::WarningFormat("Cannot deinitialize service of type '{0}'. It is not initialized.",
                       ServiceTypeName());
    // A stop without a start still raises Deinitialized and answers, but skips WillDeinitialize
    // and the hook.
    isInitialized_ = false;
    Deinitialized();
    if (callback) callback();
    return;
  }
  WillDeinitialize();
  auto answered = std::make_shared<bool>(false);
  OnDeinitialize([this, answered, callback = std::move(callback)] {
    if (*answered) return;
    *answered = true;
    isInitialized_ = false;
    Deinitialized();
    if (callback) callback();
  });
}

}  // namespace Talvane
