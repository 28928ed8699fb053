#pragma once
// Keeps a bottom element of the level UI (the upgrade cards, the menu's square, the boost
// bar) above a banner advert: while a banner shows, the element sits higher than
// authored by the banner's top edge, so the authored gap to the screen's edge becomes
// the gap to the banner; it goes back down when the banner goes.
#include "engine/Component.h"

namespace rampline::game {

class KeepAboveBanner : public engine::Component {
 public:
  void OnFirstFrame() override;
  void OnLateFrame() override;

 private:
  float authoredY_ = 0.f;
  float appliedOffset_ = 0.f;  // canvas units
  bool started_ = false;
};

}  // namespace rampline::game
