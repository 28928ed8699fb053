#pragma once
// The bases of the framework's services. The facade starts and stops every service
// through ICoreServiceBase; a service derives from CoreService (its start answers at
// once) or AsyncCoreService (its start reports back through a callback, maybe later).
// Contracts derive virtually from ICoreServiceBase too, so a class can be both.
#include <functional>
#include <string>

#include "framework/core/Event.h"

namespace Talvane {

class ICoreServiceBase {
 public:
  virtual ~ICoreServiceBase() = default;
  bool IsInitialized() const { return isInitialized_; }
  // The facade's entry points; `done` runs exactly once.
  virtual void StartService(std::function<void(bool success)> done) = 0;
  virtual void StopService(std::function<void()> done) = 0;
  // The dotted full name of the service's run-time class.
  std::string ServiceTypeName() const;

 protected:
  bool isInitialized_ = false;
};

class CoreService : public virtual ICoreServiceBase {
 public:
  // Warns and does nothing when already started.
  void Initialize();
  // Warns when not started.
  void Deinitialize();

  void StartService(std::function<void(bool success)> done) override;
  void StopService(std::function<void()> done) override;

 protected:
  // The service's own start; false reports a failed start.
  virtual bool OnInitialize() { return true; }
  virtual void OnDeinitialize() {}
};

class AsyncCoreService : public virtual ICoreServiceBase {
 public:
  using InitializeCallback = std::function<void(bool success)>;
  using DeinitializeCallback = std::function<void()>;

  void Initialize(InitializeCallback callback = {});
  void Deinitialize(DeinitializeCallback callback = {});

  void StartService(std::function<void(bool success)> done) override {
    Initialize(std::move(done));
  }
  void StopService(std::function<void()> done) override { Deinitialize(std::move(done)); }

  Event<> WillInitialize;
  Event<> InitializationSucceeded;
  Event<> InitializationFailed;
  Event<> WillDeinitialize;
  Event<> Deinitialized;

 protected:
  // The service's own start and stop; each must call its callback once.
  virtual void OnInitialize(InitializeCallback callback) = 0;
  virtual void OnDeinitialize(DeinitializeCallback callback) = 0;
};

}  // namespace Talvane
