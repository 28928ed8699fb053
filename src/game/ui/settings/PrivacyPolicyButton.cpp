/*
 * Keeps the process-wide address source behind a mutex and opens the page that a button's type
 * selects. A press takes the installed source, asks it for the address, checks the scheme and then
 * hands the address to the platform. Without a source, or with another scheme, it logs a warning
 * and opens nothing.
 */
#include "game/ui/settings/PrivacyPolicyButton.h"

#include <mutex>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "game/ui/settings/PrivacyAddresses.h"
#include "platform/UrlOpener.h"

namespace rampline::game {
namespace {

std::mutex gSourceLock;
std::shared_ptr<IPrivacyAddresses> gSource;

}  // namespace

// Hands out shared ownership, so a caller's source stays alive if another is installed meanwhile,
// and its methods run outside the lock.
std::shared_ptr<IPrivacyAddresses> CurrentPrivacyAddresses() {
  std::lock_guard lock(gSourceLock);
  return gSource;
}

void InstallPrivacyAddresses(std::shared_ptr<IPrivacyAddresses> source) {
  std::lock_guard lock(gSourceLock);
  gSource = std::move(source);
}

void PrivacyPolicyButton::OnButtonClick() {
  const char* what = type == ButtonType::TermsOfService ? "terms of service" : "privacy policy";
  const std::shared_ptr<IPrivacyAddresses> source = CurrentPrivacyAddresses();
  if (!source) {
    engine::EngineLog::Warning(std::string("PrivacyPolicyButton: no address source for the ") +
                               what);
    return;
  }
  const std::string url = type == ButtonType::TermsOfService ? source->GetTermsOfServiceUrl()
                                                             : source->GetPrivacyPolicyUrl();
  // The address comes from configuration a remote patch can change: only web pages
  // are opened from here, never a store or any other scheme.
  const platform::UrlScheme scheme = platform::ClassifyUrl(url);
  if (scheme != platform::UrlScheme::Http && scheme != platform::UrlScheme::Https) {
    engine::EngineLog::Warning(std::string("PrivacyPolicyButton: refused ") + what + " address '" +
                               url + "'");
    return;
  }
  platform::OpenUrl(url);
}

}  // namespace rampline::game
