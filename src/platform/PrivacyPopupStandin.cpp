/*
 * Registers a native class whose two static calls store a pause flag and show a modal
 * terms-and-privacy panel. A show call goes from Statics::Call through Show to Build, which wires
 * the presses to the panel component through a handle. Accept ends the cycle: it frees the
 * open-panel slot, undoes the pause, destroys the panel and queues the closing message. The pause
 * flag and the text shaper are shared under one mutex; the open panel is tracked by a separate
 * handle. Install has to run before the class can be called by name.
 */
#include "platform/PrivacyPopupStandin.h"

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/StandinSettings.h"
#include "platform/StandinUi.h"
#include "platform/StandinTimer.h"
#include "platform/TextDirection.h"
#include "platform/UrlOpener.h"

namespace rampline::platform {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
namespace ui = engine::ui;
using standin_ui::Place;

constexpr const char* kRecord = "privacyPopup";
// Above the game, the test adverts and the web-view adverts.
constexpr int kSortingAboveOverlay = 500;

struct Texts {
  std::string title, description, tosButton, ppButton, acknowledgeButton, tosUrl, ppUrl,
      cancelMessage;
};

struct State {
  std::mutex mutex;
  std::function<std::string(const std::string&)> shaper;
  // Holds until the first configure call, so a popup shown without one pauses the game.
  bool pauseGame = true;
};
State& TheState() {
  static State state;
  return state;
}

// Copies the shaper under the mutex and runs it after release, so a shaper that itself calls
// SetTextShaper does not lock the same mutex twice.
std::string Shaped(const std::string& text) {
  std::function<std::string(const std::string&)> shaper;
  {
    std::lock_guard lock(TheState().mutex);
    shaper = TheState().shaper;
  }
  return shaper ? shaper(text) : text;
}

// Creates a label over its parent's whole area; the title and body are placed again by Build. The
// text is shaped here, once, so a shaper set later does not change labels that already exist.
ui::Text* AddText(engine::Engine& engine, SceneObject* parent, const char* name, float size,
                  Color color, const std::string& text) {
  SceneObject* object = engine.CreateObject(name, parent);
  Place(object, {0, 0}, {1, 1});
  auto* label = object->AddComponent<ui::Text>();
  label->fontSize = size;
  label->alignment = ui::TextAnchor::MiddleCenter;
  label->color = color;
  label->raycastTarget = false;
  // Texts come from the caller, so markup characters in them are shown as they are.
  label->richText = false;
  label->SetText(Shaped(text));
  return label;
}

class PrivacyPopupPanel;
// The slot for the one open panel: Build fills it, Accept empties it, and Show refuses a new popup
// while it is taken.
engine::Handle<PrivacyPopupPanel>& OpenPanel() {
  static engine::Handle<PrivacyPopupPanel> panel;
  return panel;
}

// The open panel: closes itself once accepted.
class PrivacyPopupPanel final : public engine::Component {
 public:
  Texts texts;
  // The flag as it was when this panel was built. A configure call while the panel is open changes
  // only the shared flag, so Accept still undoes exactly the pause that Show announced.
  bool pauseGame = false;
  engine::Handle<SceneObject> cancelMessage;

  void ShowCancelMessage() {
    StandinSettings::Record(kRecord, {{"event", "cancel message shown"}});
    if (cancelMessage) cancelMessage->SetActive(true);
  }

  void OpenLink(const std::string& which, const std::string& url) {
    // Recorded before the scheme check, so a press on a link that is then refused still appears in
    // the record.
    StandinSettings::Record(kRecord, {{"event", "link"}, {"which", which}, {"url", url}});
    const UrlScheme scheme = ClassifyUrl(url);
    if (scheme != UrlScheme::Http && scheme != UrlScheme::Https) {
      engine::EngineLog::Warning("privacy popup: '" + url + "' is not an http(s) address; not opened");
      return;
    }
    OpenUrl(url);
  }

  void Accept() {
    // A press and the headless timer can both get here; the flag lets only the first one end the
    // pause and send the message.
    if (closed_) return;
    closed_ = true;
    // Emptied before anything else is told, so IsOpen is already false and a new popup can be
    // shown from here on.
    OpenPanel().reset();
    StandinSettings::Record(kRecord, {{"event", "accepted"}});
    if (pauseGame) engine().NotifyApplicationPause(false);
    engine().Destroy(&sceneObject());
    // Uses only constants, since the panel has been handed to Destroy by now. The message is
    // queued, so the receiver hears of it on a later frame and not inside this call.
    SendNativeMessage(PrivacyPopupStandin::kCloseReceiver, "NativePopupClosed", "accepted");
  }

 private:
  bool closed_ = false;
};

void Build(engine::Engine& engine, const Texts& texts, bool pauseGame) {
  SceneObject* root = standin_ui::CreateOverlayRoot(engine, PrivacyPopupStandin::kObjectName,
                                                    kSortingAboveOverlay);
  auto* panel = root->AddComponent<PrivacyPopupPanel>();
  panel->texts = texts;
  panel->pauseGame = pauseGame;

  // The backdrop takes every touch meant for the game; a press on it is a try to leave.
  SceneObject* backdrop = engine.CreateObject("Backdrop", root);
  Place(backdrop, {0, 0}, {1, 1});
  backdrop->AddComponent<ui::Image>()->color = {0.f, 0.f, 0.f, 0.72f};
  // The listeners keep this handle by value and test it on every press, so none of them relies on
  // a raw panel pointer staying valid.
  engine::Handle<PrivacyPopupPanel> handle = panel;
  backdrop->AddComponent<ui::Button>()->onClick.listeners.Subscribe([handle] {
    if (handle) handle->ShowCancelMessage();
  });
  // The back key is a try to leave too; the popup lies over everything, so it takes the key.
  backdrop->AddComponent<ui::BackKey>()->action = [handle] {
    if (handle) handle->ShowCancelMessage();
  };

  SceneObject* box = engine.CreateObject("Panel", root);
  Place(box, {0.08f, 0.28f}, {0.92f, 0.72f});
  box->AddComponent<ui::Image>()->color = {0.97f, 0.97f, 0.98f, 1.f};
  const Color ink{0.12f, 0.13f, 0.16f, 1.f};
  Place(&AddText(engine, box, "Title", 60.f, ink, texts.title)->sceneObject(), {0.05f, 0.8f},
        {0.95f, 0.95f});
  Place(&AddText(engine, box, "Body", 40.f, ink, texts.description)->sceneObject(),
        {0.07f, 0.45f}, {0.93f, 0.8f});

  // Captures the engine and the box by reference, which works because it is called only while
  // Build runs. The onPress functions outlive Build, so they must capture by value, as the handle
  // does.
  auto button = [&](const char* name, Vec2 min, Vec2 max, Color color, Color textColor,
                    const std::string& label, std::function<void()> onPress) {
    SceneObject* object = engine.CreateObject(name, box);
    Place(object, min, max);
    object->AddComponent<ui::Image>()->color = color;
    object->AddComponent<ui::Button>()->onClick.listeners.Subscribe(std::move(onPress));
    AddText(engine, object, "Label", 38.f, textColor, label);
  };
  const Color link{0.88f, 0.91f, 0.97f, 1.f};
  const Color linkText{0.1f, 0.3f, 0.75f, 1.f};
  // The two links read in the text's direction: terms first, on the right in a
  // right-to-left language.
  const bool rightToLeft = ReadsRightToLeft(texts.title + texts.description);
  const Vec2 firstMin{0.06f, 0.29f}, firstMax{0.48f, 0.41f};
  const Vec2 secondMin{0.52f, 0.29f}, secondMax{0.94f, 0.41f};
  button("TermsOfService", rightToLeft ? secondMin : firstMin, rightToLeft ? secondMax : firstMax,
         link, linkText, texts.tosButton, [handle] {
           if (handle) handle->OpenLink("termsOfService", handle->texts.tosUrl);
         });
  button("PrivacyPolicy", rightToLeft ? firstMin : secondMin, rightToLeft ? firstMax : secondMax,
         link, linkText, texts.ppButton,
         [handle] {
           if (handle) handle->OpenLink("privacyPolicy", handle->texts.ppUrl);
         });
  button("Accept", {0.15f, 0.07f}, {0.85f, 0.22f}, {0.16f, 0.55f, 0.3f, 1.f}, {1, 1, 1, 1},
         texts.acknowledgeButton, [handle] {
           if (handle) handle->Accept();
         });

  SceneObject* cancel = engine.CreateObject("CancelMessage", root);
  // Ends at 0.26, just short of the box's edge at 0.28, so the message does not cover the buttons.
  Place(cancel, {0.08f, 0.18f}, {0.92f, 0.26f});
  cancel->AddComponent<ui::Image>()->color = {0.75f, 0.15f, 0.15f, 0.95f};
  AddText(engine, cancel, "Label", 38.f, {1, 1, 1, 1}, texts.cancelMessage);
  // Starts hidden; ShowCancelMessage activates it, and it then stays until the panel goes.
  cancel->SetActive(false);
  panel->cancelMessage = cancel;
  OpenPanel() = panel;
}

class Statics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    if (method == "ConfigureTosAndPrivacyPolicyPopup") {
      // No argument means no pause, while an argument that is not a bool counts as true.
      const bool pause = !args.empty() && AsBool(args[0], true);
      {
        std::lock_guard lock(TheState().mutex);
        TheState().pauseGame = pause;
      }
      StandinSettings::Record(kRecord, {{"call", "ConfigureTosAndPrivacyPolicyPopup"},
                                        {"pause", pause}});
      return {};
    }
    if (method == "ShowTosAndPrivacyPolicyPopup") {
      std::vector<std::string> a;
      for (const NativeValue& v : args) a.push_back(AsString(v));
      // Pads missing arguments with empty strings and drops extra ones, so the eight reads below
      // stay in range. With six arguments, ppUrl and cancelMessage are empty. The order must match
      // the fields of Texts.
      a.resize(8);
      Show({a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]});
      return {};
    }
    return NativeObject::Call(method, args);
  }

 private:
  static void Show(const Texts& t) {
    // Recorded first, so calls refused below are in the record too.
    StandinSettings::Record(kRecord, {{"call", "ShowTosAndPrivacyPolicyPopup"},
                                      {"arguments",
                                       {t.title, t.description, t.tosButton, t.ppButton,
                                        t.acknowledgeButton, t.tosUrl, t.ppUrl, t.cancelMessage}}});
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
      engine::EngineLog::Error("privacy popup: no running game to show it in");
      return;
    }
    // Returns before the pause notice, so a refused second popup does not add a pause that no
    // Accept would undo.
    if (OpenPanel()) {
      engine::EngineLog::Warning("privacy popup: already open; the second one is not shown");
      return;
    }
    bool pause = true;
    {
      // Only the copy happens under the mutex: Build reaches Shaped, which locks it again, so
      // holding it across Build would deadlock.
      std::lock_guard lock(TheState().mutex);
      pause = TheState().pauseGame;
    }
    Build(*engine, t, pause);
    if (pause) engine->NotifyApplicationPause(true);
    if (!StandinSettings::Options().headless) return;
    const double seconds =
        SettingNumber(StandinSettings::Section(kRecord), "acceptAfterSeconds", 1.0);
    // A negative setting leaves the panel open until something presses Accept; 0 still goes
    // through the timer.
    if (seconds < 0) return;
    engine::Handle<PrivacyPopupPanel> panel = OpenPanel();
    AfterRealSeconds(static_cast<float>(seconds), [panel] {
      if (panel) panel->Accept();
    });
  }
};

}  // namespace

void PrivacyPopupStandin::Install() {
  // A class already registered under this name is kept, so a repeated Install changes nothing.
  if (!NativeClasses::Exists(kClassName)) {
    NativeClasses::Register(kClassName, std::make_shared<Statics>());
  }
}

// Affects popups built afterwards; an empty function brings back the unshaped text.
void PrivacyPopupStandin::SetTextShaper(std::function<std::string(const std::string&)> shaper) {
  std::lock_guard lock(TheState().mutex);
  TheState().shaper = std::move(shaper);
}

bool PrivacyPopupStandin::IsOpen() { return static_cast<bool>(OpenPanel()); }

}  // namespace rampline::platform
