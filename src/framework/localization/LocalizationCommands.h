#pragma once
// Button wiring for language switches: a press calls SetActiveLanguage with a language
// name given in the scene ("arg" of the call, or the component's `language`).
#include <string>

#include "engine/Component.h"

namespace Talvane::Localization {

class LocalizationCommands : public rampline::engine::Component {
 public:
  std::string language;

  // Switches to `languageName` (empty: this component's `language`).
  void SetActiveLanguage(std::string languageName);
};
using LocaleCommands = LocalizationCommands;

}  // namespace Talvane::Localization
