#pragma once
// What the QA panel (TesterGUI) shows: pages of text lines and buttons, filled by
// sections that each layer adds. The SDK adds its own (consent, remote configuration,
// the adverts' readiness and the test network, analytics, the log); the program adds
// what only it knows (the game wrapper's pacing and its advert buttons, cross-promotion).
// A section's lines are read while its page is shown; its buttons call what a game
// would call.
#include <functional>
#include <string>
#include <vector>

namespace rampline::sdk {

struct TesterButton {
  std::string name;   // the button's object name, for pressing by path
  std::string label;  // shown; `dynamicLabel` when given replaces it on every refresh
  std::function<void()> press;
  std::function<std::string()> dynamicLabel;
};

struct TesterSection {
  std::string page;  // one of TesterPages::kPages' names
  std::function<std::vector<std::string>()> lines;
  std::vector<TesterButton> buttons;
};

struct TesterPageName {
  const char* name;   // object name
  const char* label;  // tab label
};

class TesterPages {
 public:
  static constexpr TesterPageName kPages[] = {{"Consent", "Consent"},  {"RemoteConfig", "Config"},
                                              {"Adverts", "Adverts"},  {"Analytics", "Analytics"},
                                              {"CrossPromo", "Promo"}, {"Log", "Log"}};
  // Adds a section (once per `key`: a later call with the same key replaces it).
  static void Add(const std::string& key, TesterSection section);
  static std::vector<const TesterSection*> Of(const std::string& page);
  // The SDK's own sections; the panel adds them when it is built.
  static void AddSdkSections();
  // Configuration keys read past the SDK's own look-ups (the game's switches), listed on
  // the remote-configuration page beside the keys the SDK read: key, value, origin.
  struct ConfigKey {
    std::string key, value, origin;
  };
  static void SetExtraConfigKeys(std::function<std::vector<ConfigKey>()> keys);
};

}  // namespace rampline::sdk
