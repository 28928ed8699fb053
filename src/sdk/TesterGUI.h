#pragma once
// The testers' QA panel, made when the remote "TESTER_GUI_ON" is "TRUE". It stays
// hidden until the four screen corners are tapped in order (top left, top right,
// bottom right, bottom left) within five seconds, or F2 is pressed on the desktop; the
// same opens and closes it. Its pages (consent, remote configuration, adverts,
// analytics, cross-promotion, the log) show what the SDK is doing, refreshed four
// times a second while open, with buttons that call what a game would call; only
// buttons that say "force" go past the game's pacing. Pages and their sections:
// TesterPages.h.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::sdk {

class TesterGUI : public engine::Component {
 public:
  static constexpr const char* kObjectName = "TesterGUI";
  static constexpr float kUnlockSeconds = 5.f;
  static constexpr float kCornerFraction = 0.12f;  // of the shorter screen side
  static constexpr float kRefreshSeconds = 0.25f;  // real time between refreshes while shown
  static constexpr int kScrollLines = 10;
  static constexpr size_t kMaxBodyLines = 80;

  void OnCreate() override;
  void OnFrame() override;
  bool IsShown() const;
  // One tap at a screen position (pixels, origin bottom-left), as the unlock reads it.
  void Tap(engine::Vec2 position);
  void Toggle();
  void ShowPage(const std::string& page);
  const std::string& page() const { return page_; }
  // The panel's body as shown, one line each (what a tester reads).
  std::vector<std::string> BodyLines() const { return bodyLines_; }

  // What --dump-state shows of the panel: whether it exists and is open, the page.
  static nlohmann::json DumpState(engine::Engine& engine);

 private:
  struct DynamicLabel {
    engine::Handle<engine::SceneObject> label;
    std::function<std::string()> text;
  };

  int CornerOf(engine::Vec2 position) const;
  void Build();
  void Refresh();
  void Scroll(int lines);

  engine::Handle<engine::SceneObject> panel_;
  engine::Handle<engine::SceneObject> body_;
  std::vector<DynamicLabel> dynamicLabels_;
  std::vector<std::string> bodyLines_;
  std::string page_ = "Consent";
  int scroll_ = 0;
  bool dirty_ = true;
  float sinceRefresh_ = 0.f;
  int nextCorner_ = 0;
  float sequenceStarted_ = 0.f;
};

}  // namespace rampline::sdk
