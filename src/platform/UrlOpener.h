#pragma once
// Opening a link outside the game (a store page, a web page) through the operating
// system. Only store ("market:"), http and https links are opened; anything else is
// refused. The desktop backend logs every link, hands web links to the desktop's
// opener (never through a shell) when a display exists, and only logs store links.
#include <memory>
#include <string>
#include <string_view>

namespace rampline::platform {

enum class UrlScheme { Unsupported, Market, Http, Https };

// The scheme of a link, by its prefix (case-insensitive). A link with control
// characters or whitespace, or with nothing after the scheme, is Unsupported.
UrlScheme ClassifyUrl(std::string_view url);

class IUrlOpener {
 public:
  virtual ~IUrlOpener() = default;
  // True when the link was handed on (or, for store links on the desktop, logged).
  virtual bool OpenUrl(const std::string& url) = 0;
};

class DesktopUrlOpener final : public IUrlOpener {
 public:
  bool OpenUrl(const std::string& url) override;
};

// The process-wide opener (the desktop one until another is installed).
IUrlOpener& UrlOpener();
// Installs an opener (null restores the desktop one); returns the previous one.
std::unique_ptr<IUrlOpener> SetUrlOpener(std::unique_ptr<IUrlOpener> opener);
// Checks the scheme, then asks the installed opener; false for a refused link.
bool OpenUrl(const std::string& url);

}  // namespace rampline::platform
