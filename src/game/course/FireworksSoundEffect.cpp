/*
 * Plays a randomly picked fireworks clip whenever a countdown runs out, then restarts the
 * countdown from the particle system's start lifetime. The particle system is looked up once, at
 * the first frame; without it no frame does anything.
 */
#include "game/course/FireworksSoundEffect.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/constants/Constants.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {

void FireworksSoundEffect::OnFirstFrame() {
  particles = sceneObject().GetComponent<engine::render::ParticleSystem>();
}

void FireworksSoundEffect::OnFrame() {
  if (!particles) return;
  const GameSettings& settings = GameSettings::Instance();
  const bool soundOn = SavedProgress::ReadInt(engine().prefs(), Constants::SaveKeys::Sound, 1) != 0;
  if (soundOn && !settings.fireworksClip.empty() && timeDelay <= 0.f) {
    const int pick = engine().random().Range(0, static_cast<int>(settings.fireworksClip.size()));
    GameAudioSource::PlayOneShot2D(settings.fireworksClip[static_cast<size_t>(pick)],
                                   settings.audioVolume);
    ++_soundsPlayed;
    timeDelay = particles->startLifetime;
  }
  // The countdown also runs while sound is off, dropping below zero, so a burst plays on the first
  // frame after sound returns.
  timeDelay -= engine().time().deltaTime();
}

}  // namespace rampline::game
