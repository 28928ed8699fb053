#pragma once
// What every cross-promotion advert offers its caller: show, click, hide, destroy, count
// its impression, and the four events. Event subscription is thread-safe.
#include "framework/core/Event.h"

namespace Talvane::CrossPromo {

class IAd {
 public:
  virtual ~IAd() = default;
  virtual void Show() = 0;
  virtual void Click() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual void Impress() = 0;

  Event<> Shown;
  Event<> Hidden;
  Event<> ShowFailed;
  Event<> Clicked;
};

}  // namespace Talvane::CrossPromo
