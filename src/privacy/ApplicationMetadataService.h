#pragma once
// The application's metadata for the privacy code and the settings screen: the
// installed application identifier, and the privacy-policy and terms addresses in the
// device language when the node lists one for it (else the node's defaults).
#include <memory>
#include <string>

#include "framework/core/CoreService.h"
#include "privacy/ApplicationMetadataConfigNode.h"

namespace Talvane::Consent {

class IApplicationMetadataService : public virtual ICoreServiceBase {
 public:
  virtual const std::string& StoreApplicationIdentifier() const = 0;
  virtual std::string GetPrivacyPolicyUrl() const = 0;
  virtual std::string GetTermsOfServiceUrl() const = 0;
};

class ApplicationMetadataService : public IApplicationMetadataService, public CoreService {
 public:
  const std::string& StoreApplicationIdentifier() const override { return identifier_; }
  std::string GetPrivacyPolicyUrl() const override;
  std::string GetTermsOfServiceUrl() const override;
  const ApplicationMetadataConfigNode& Node() const { return *node_; }

  // The address for `language` (two letters, any case) from `node`; the look-ups above
  // pass the device culture's language.
  static std::string PrivacyPolicyUrlFor(const ApplicationMetadataConfigNode& node,
                                         const std::string& language);
  static std::string TermsOfServiceUrlFor(const ApplicationMetadataConfigNode& node,
                                          const std::string& language);

 protected:
  bool OnInitialize() override;

 private:
  std::string identifier_;
  std::shared_ptr<ApplicationMetadataConfigNode> node_ =
      std::make_shared<ApplicationMetadataConfigNode>();
};

}  // namespace Talvane::Consent
