#pragma once
// The testers' diagnostic overlay, made when the remote "TESTER_GUI_ON" is "TRUE". It
// stays hidden until the four screen corners are tapped in order (top left, top right,
// bottom right, bottom left) within five seconds; then a panel offers buttons to show
// and hide each advert format and to exercise analytics, remote configuration and
// crash reporting. The same sequence hides it again.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace rampline::sdk {

class TesterGUI : public engine::Component {
 public:
  static constexpr const char* kObjectName = "TesterGUI";
  static constexpr float kUnlockSeconds = 5.f;
  static constexpr float kCornerFraction = 0.12f;  // of the shorter screen side

  void OnCreate() override;
  void OnFrame() override;
  bool IsShown() const;
  // One tap at a screen position (pixels, origin bottom-left), as the unlock reads it.
  void Tap(engine::Vec2 position);

 private:
  int CornerOf(engine::Vec2 position) const;
  void Build();

  engine::Handle<engine::SceneObject> panel_;
  int nextCorner_ = 0;
  float sequenceStarted_ = 0.f;
};

}  // namespace rampline::sdk
