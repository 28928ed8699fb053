#pragma once
// A chase camera that keeps a fixed height and distance behind the object tagged
// "Player" and pulls in when a wall is in the way.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace rampline::game {

class HoverFollowCam : public engine::Component {
 public:
  float m_camHeight = 0.f;
  float m_camDist = 0.f;
  engine::Handle<engine::SceneObject> m_player;
  int m_layerMask = -1;

  void OnFirstFrame() override;
  void OnLateFrame() override;
};

}  // namespace rampline::game
