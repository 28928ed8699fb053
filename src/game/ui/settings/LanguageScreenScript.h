#pragma once
// The screen that lists one button per language; the settings screen's language
// button shows it and its close button hides it.
#include "engine/Component.h"

namespace rampline::game {

class LanguageScreenScript : public engine::Component {
 public:
  void Show();
  void Hide();
};

}  // namespace rampline::game
