/*
 * Measures the camera's starting offset from the player, then rebuilds its position from that and
 * the player's heading in each late frame, so its placement in the scene decides how it follows.
 * Without a player, it stays where it is.
 */
#include "game/cameras/HoverFollowCam.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/cars/CarLayers.h"

namespace rampline::game {

void HoverFollowCam::OnFirstFrame() {
  m_player = engine().FindWithTag("Player");
  m_layerMask = AllLayersBut(kCharactersLayer);
  if (!m_player) return;
  const engine::Vec3 o = transform().position() - m_player->transform().position();
  m_camHeight = o.y;
  // Height is left out: an offset of (3, 2, 4) gives height 2 and distance 5.
  m_camDist = std::sqrt(o.x * o.x + o.z * o.z);
}

void HoverFollowCam::OnLateFrame() {
  if (!m_player) return;
  const engine::Transform& player = m_player->transform();
  engine::Vec3 back = -player.forward();
  back.y = 0.f;
  const engine::Vec3 d = back * m_camDist + engine::kVec3Up * m_camHeight;
  engine::Vec3 place = player.position() + d;
  if (auto* world = engine::physics::PhysicsWorld::Get(engine())) {
    engine::physics::RaycastHit hit;
    if (world->Raycast(player.position(), d, hit, m_camDist, m_layerMask)) place = hit.point;
  }
  transform().SetPosition(place);
  transform().LookAt(player.position());
}

}  // namespace rampline::game
