/*
 * Derives the advertising-identifier status from the platform's answer and remembers it in the
 * preference store. Construction starts a request; its answer goes through Store, which compares
 * it with the remembered status, writes a difference, raises ConsentStatusChanged and completes
 * the request's task. WaitForInitialization hands out the task of the latest request, and
 * GetConsentStatus reads the store, starting another request when nothing is kept there.
 */
#include "privacy/PlatformAdvertisingIdentifierStatusData.h"

#include "engine/PreferenceStore.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Log.h"
#include "platform/AdvertisingIdentifier.h"
#include "platform/StandinTimer.h"

namespace Talvane::Consent {

struct PlatformAdvertisingIdentifierStatusData::Request {
  TaskCompletionSource<bool> done;
  bool answered = false;
};

namespace {
const std::string& Key() {
  static const std::string key =
      ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::AdvertisingIdentifier);
  return key;
}
}  // namespace

PlatformAdvertisingIdentifierStatusData::PlatformAdvertisingIdentifierStatusData()
    : store_(ConfigTools::PreferenceStore()) {
  RequestAdvertisingIdentifier();
}

PlatformAdvertisingIdentifierStatusData::~PlatformAdvertisingIdentifierStatusData() = default;

bool PlatformAdvertisingIdentifierStatusData::HasPendingRequest() const { return pending_ != nullptr; }

void PlatformAdvertisingIdentifierStatusData::RequestAdvertisingIdentifier() {
  // A caller arriving during a request shares it: last_ already holds that request's task.
  if (pending_) return;
  auto request = std::make_shared<Request>();
  // pending_ and last_ are set before the platform is asked, so an answer that arrives within the
  // call finds them in place.
  pending_ = request;
  last_ = request->done.task();
  if (!rampline::platform::AdvertisingIdentifier::IsAvailable()) {
    request->answered = true;
    Store(ConsentStatus::Denied, request);
    return;
  }
  // The callback may run after this object is gone. alive_ dies with the object, so the expired
  // weak pointer stops the callback before it touches any member.
  std::weak_ptr<bool> alive = alive_;
  rampline::platform::AdvertisingIdentifier::Request(
      [this, alive, request](std::optional<rampline::platform::AdvertisingIdInfo> info) {
        if (alive.expired() || request->answered) return;  // only the first answer counts
        request->answered = true;
        const ConsentStatus status =
            info && info->trackingEnabled ? ConsentStatus::Granted : ConsentStatus::Denied;
        Store(status, request);
      });
}

void PlatformAdvertisingIdentifierStatusData::Store(ConsentStatus status,
                                                   const std::shared_ptr<Request>& request) {
  // Without a store nothing counts as known, so each answer is treated as a change.
  const bool known = store_ && store_->HasKey(Key());
  const ConsentStatus stored = known ? StatusFromNumber(store_->GetInt(Key(), 0)) : ConsentStatus::Unknown;
  auto complete = [this, request] {
    // Cleared before the task completes, because continuations run inside TrySetResult and may
    // want to start a new request.
    if (pending_ == request) pending_.reset();
    request->done.TrySetResult(true);
  };
  // With 1 stored and tracking still enabled, the request completes at once and no event is
  // raised. With 2 stored, the same answer is a change: 1 is written and the event follows.
  if (stored == status && known) {
    complete();
    return;
  }
  // Written before the delay, so a read made in between already gets the new status.
  if (store_) store_->SetInt(Key(), static_cast<int>(status));
  // The change is told a moment later, after the caller's own bookkeeping is done.
  std::weak_ptr<bool> alive = alive_;
  rampline::platform::AfterRealSeconds(0.001f, [this, alive, status, complete] {
    if (alive.expired()) return;
    // Listeners hear of the change before those waiting on the task continue.
    ConsentStatusChanged(status);
    complete();
  });
}

Task<bool> PlatformAdvertisingIdentifierStatusData::WaitForInitialization() { return last_; }

ConsentStatus PlatformAdvertisingIdentifierStatusData::GetConsentStatus() {
  if (store_ && store_->HasKey(Key())) return StatusFromNumber(store_->GetInt(Key(), 0));
  RequestAdvertisingIdentifier();
  return ConsentStatus::Unknown;
}

void PlatformAdvertisingIdentifierStatusData::SetConsentStatus(ConsentStatus) {
  Log::Warning("You can't set advertising identifier consent status. This action will have no effect!");
}

}  // namespace Talvane::Consent
