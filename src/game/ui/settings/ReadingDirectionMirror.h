#pragma once
// Lays a row out in the reading direction of the active language: in a
// right-to-left language its children swap sides (an icon on the left moves to
// the right, a value on the right to the left) and their texts' left and right
// alignments swap; back in a left-to-right language the authored layout returns.
// Checked every frame, so a language chosen while the row shows applies at once.
#include "engine/Component.h"

namespace rampline::game {

class ReadingDirectionMirror : public engine::Component {
 public:
  void OnFrame() override;

  bool mirrored() const { return mirrored_; }

 private:
  void Mirror();
  bool mirrored_ = false;
};

}  // namespace rampline::game
