#pragma once
// Where the game's privacy-policy and terms-of-service buttons get their addresses:
// the application's metadata, which answers the address for the device language.
// The game sees only this small interface; the application installs the source
// backed by its metadata service at boot.
#include <memory>
#include <string>

namespace rampline::game {

class IPrivacyAddresses {
 public:
  virtual ~IPrivacyAddresses() = default;
  // The address for the device language (the default address when none matches).
  virtual std::string GetPrivacyPolicyUrl() const = 0;
  virtual std::string GetTermsOfServiceUrl() const = 0;
};

// The installed source; null until the application installs one.
std::shared_ptr<IPrivacyAddresses> CurrentPrivacyAddresses();
// Installs `source` (null removes it).
void InstallPrivacyAddresses(std::shared_ptr<IPrivacyAddresses> source);

}  // namespace rampline::game
