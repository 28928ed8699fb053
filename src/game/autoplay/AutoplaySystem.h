#pragma once
// The engine system behind InstallAutoplay: one decision per frame, after the
// level's own frame callbacks have run.
#include <string>

#include "engine/EngineSystem.h"
#include "engine/Object.h"
#include "game/autoplay/Autoplay.h"

namespace rampline::game {

class GameControllerScript;

class AutoplaySystem final : public engine::EngineSystem {
 public:
  explicit AutoplaySystem(AutoplayOptions options) : options_(std::move(options)) {}

  void LateFrame(engine::Engine& engine) override;

  // The attempt line for a level whose end screen is showing.
  static std::string AttemptLine(engine::Engine& engine, const GameControllerScript& level,
                                 int cashAfter);
  // Buys the cheapest affordable upgrade; false when none is affordable.
  static bool BuyCheapestUpgrade(engine::Engine& engine, GameControllerScript& level);

 private:
  void Print(const std::string& line) const;
  void Hold(engine::Engine& engine, bool down);

  AutoplayOptions options_;
  engine::Handle<GameControllerScript> level_;  // the level being played
  bool reported_ = false;
  bool holding_ = false;
  float runTime_ = 0.f;
  float popupSeconds_ = 0.f;  // how long the privacy popup has been waiting for an answer
};

}  // namespace rampline::game
