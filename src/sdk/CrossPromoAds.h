#pragma once
// What the advert mechanisms need of the cross-promotion service: an advert of a
// unit, with its four events, its reward flag, and show and destroy. The service
// registers a source here when it runs; without one, no cross-promotion advert is
// ever offered and the mechanisms serve the mediated adverts alone.
#include <memory>

#include "engine/Event.h"

namespace rampline::sdk {

// The cross-promotion ad units, with the service's values.
enum class CrossPromoAdUnit { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

class ICrossPromoAd {
 public:
  virtual ~ICrossPromoAd() = default;
  virtual CrossPromoAdUnit Unit() const = 0;
  virtual void Show() = 0;
  // Takes it off screen; a banner can be shown again afterwards.
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  // Rewarded adverts: the last hide's result (the reward was earned).
  virtual bool GrantReward() const { return false; }

  engine::Event<> Clicked;
  engine::Event<> Shown;
  engine::Event<> Hidden;
  engine::Event<> ShowFailed;
};

class ICrossPromoAdSource {
 public:
  virtual ~ICrossPromoAdSource() = default;
  // An advert of `unit` ready to show now, or null.
  virtual std::shared_ptr<ICrossPromoAd> GetAd(CrossPromoAdUnit unit) = 0;
};

struct CrossPromoAds {
  // The registered source; null while the cross-promotion service does not run.
  static ICrossPromoAdSource* Source();
  // Registers (or with null removes) the source; the caller keeps it alive.
  static void SetSource(ICrossPromoAdSource* source);
};

}  // namespace rampline::sdk
