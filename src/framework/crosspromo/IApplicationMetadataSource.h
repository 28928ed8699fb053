#pragma once
// Who this application is and where the device is, as cross-promotion asks it: the store
// identifier the promotion server knows the app by, the package identifier, and the
// device's region and language. The application metadata service of the privacy layer
// implements it (registered with the facade, or installed with SetApplicationMetadataSource);
// without one, the platform's package identifier and the host's locale answer.
#include <memory>
#include <string>

namespace Talvane::CrossPromo {

class IApplicationMetadataSource {
 public:
  virtual ~IApplicationMetadataSource() = default;
  virtual std::string StoreApplicationIdentifier() const = 0;
  virtual std::string PackageIdentifier() const = 0;
  // Two-letter ISO codes.
  virtual std::string RegionCode() const = 0;
  virtual std::string LanguageCode() const = 0;
};

// The platform's answers: its package identifier (also the store identifier on this
// platform) and the region and language of LC_ALL, LC_MESSAGES or LANG ("en", "US" when
// none is set).
class PlatformApplicationMetadata : public IApplicationMetadataSource {
 public:
  std::string StoreApplicationIdentifier() const override;
  std::string PackageIdentifier() const override;
  std::string RegionCode() const override;
  std::string LanguageCode() const override;
};

// The facade's service, else the installed one, else the platform's; never null.
std::shared_ptr<IApplicationMetadataSource> GetApplicationMetadataSource();
void SetApplicationMetadataSource(std::shared_ptr<IApplicationMetadataSource> source);

}  // namespace Talvane::CrossPromo
