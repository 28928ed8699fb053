#pragma once
// The banner size the banner unit supports, class-wide: zero until first asked, then
// (320, 50). The promotion server connector reads it to pick the banner picture.
namespace Talvane::CrossPromo {

struct BannerSize {
  int width = 0;
  int height = 0;
};

BannerSize GetSupportedBannerSize();

}  // namespace Talvane::CrossPromo
