// The settings screen of the shipped level UI: the sound switch and its faces, the
// language screen with one button per shipped language (over the real localization
// service and the shipped configuration), and the privacy and terms buttons.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/PreferenceStore.h"
#include "engine/ui/UiSystem.h"
#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/localization/LocalizationService.h"
#include "framework/localization/PlatformLanguage.h"
#include "game/boot/InitObject.h"
#include "game/ui/settings/ChangeLanguageButtonScript.h"
#include "game/ui/settings/PrivacyAddresses.h"
#include "game/ui/settings/ReadingDirectionMirror.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

using Talvane::Localization::LocalizationService;

TEST_F(UiTest, SoundSwitchOpensOnTheStoredFaceAndFlipsIt) {
  struct Case {
    int stored;
    bool onShown;
    int afterPress;
  };
  for (const Case& c : {Case{1, true, 0}, Case{0, false, 1}}) {
    SCOPED_TRACE(c.stored);
    MakeEngine({{"Sound", c.stored}});
    LoadUi();
    ASSERT_TRUE(Press("Menu/SettingsButton"));
    Frame();  // the switch starts with the screen's first frame
    EXPECT_EQ(Active("Settings/Sound/On"), c.onShown);
    EXPECT_EQ(Active("Settings/Sound/Off"), !c.onShown);
    ASSERT_TRUE(Press("Settings/Sound"));
    EXPECT_EQ(Int("Sound", -1), c.afterPress);
    EXPECT_EQ(Active("Settings/Sound/On"), !c.onShown);
    EXPECT_EQ(Active("Settings/Sound/Off"), c.onShown);
    ASSERT_TRUE(Press("Settings/Sound"));
    EXPECT_EQ(Int("Sound", -1), c.stored);
    EXPECT_EQ(Active("Settings/Sound/On"), c.onShown);
  }
}

// Centre of an object's rectangle on screen.
engine::Vec2 ScreenCentre(engine::SceneObject& o) {
  const auto corners = o.GetComponent<engine::ui::RectTransform>()->GetScreenCorners();
  return (corners[0] + corners[2]) * 0.5f;
}

bool Within(const engine::SceneObject* o, const engine::SceneObject* ancestor) {
  for (; o; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

// With the settings panel open, and the language panel over it, at a portrait and
// a landscape screen: a touch anywhere on the menu's controls lands on the panel's
// dim, and the dim covers the whole screen dark enough that the menu's texts do
// not read through.
TEST_F(UiTest, SettingsAndLanguagePanelsDimAndBlockEverythingBehind) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{540, 960}, Size{1280, 720}}) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    MakeEngine({{"Attempt", 1}});  // a returning player: the upgrade buttons show
    engine->screen().width = size.w;
    engine->screen().height = size.h;
    LoadUi();
    Frame();
    std::vector<engine::SceneObject*> controls;
    for (auto* b : engine->FindObjectsOfType<engine::ui::Button>()) {
      if (Within(&b->sceneObject(), Find("Menu")) && b->sceneObject().activeInHierarchy())
        controls.push_back(&b->sceneObject());
    }
    for (auto* t : engine->FindObjectsOfType<engine::ui::PointerTrigger>()) {
      if (Within(&t->sceneObject(), Find("Menu"))) controls.push_back(&t->sceneObject());
    }
    ASSERT_GE(controls.size(), 5u);  // start area, three upgrades, settings
    for (const char* panel : {"Settings", "Language"}) {
      SCOPED_TRACE(panel);
      if (std::string(panel) == "Settings") {
        ASSERT_TRUE(Press("Menu/SettingsButton"));
      } else {
        ASSERT_TRUE(Press("Settings/LanguageButton"));
      }
      Frame();
      engine::SceneObject* screen = Find(panel);
      for (engine::SceneObject* control : controls) {
        engine::SceneObject* hit = engine::ui::RaycastUi(*engine, ScreenCentre(*control));
        EXPECT_TRUE(Within(hit, screen)) << control->Path() << " hit " << (hit ? hit->Path() : "");
      }
      auto* dim = Find(std::string(panel) + "/Dim")->GetComponent<engine::ui::Image>();
      ASSERT_NE(dim, nullptr);
      EXPECT_GE(dim->color.a, 0.9f);
      const auto corners = dim->sceneObject().GetComponent<engine::ui::RectTransform>()
                               ->GetScreenCorners();
      EXPECT_LE(corners[0].x, 0.f);
      EXPECT_LE(corners[0].y, 0.f);
      EXPECT_GE(corners[2].x, static_cast<float>(size.w));
      EXPECT_GE(corners[2].y, static_cast<float>(size.h));
    }
  }
}

class LanguageScreenTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json");
    std::ostringstream text;
    text << in.rdbuf();
    configText = text.str();
  }
  void TearDown() override {
    Talvane::Localization::InstallLocalizationService(nullptr);
    UiTest::TearDown();
  }

  // The framework's service on the shipped configuration, the device speaking English.
  void StartLocalization() {
    Talvane::Localization::SystemLanguage::SetSource([] { return std::string("English"); });
    service = std::make_shared<LocalizationService>();
    service->UseConfig(std::make_shared<Talvane::Config>(
        Talvane::Serialization::Json::GetPropertyTreeFromJson(configText)));
    service->Initialize();
    Talvane::Localization::SystemLanguage::SetSource({});
    Talvane::Localization::InstallLocalizationService(service);
  }

  // The preferences live in a file here, so that a second engine sees what the first stored.
  void MakeEngineOnDisk() {
    engine.reset();
    app::AppService::ResetForNewEngine();
    SceneOrderManager::Reset();
    FakeClockConfig made = MakeFakeClockConfig(root, kNow, engine::EngineConfig{}.seed);
    made.config.prefs = engine::OpenSqlitePreferenceStore(root / "prefs.sqlite");
    mono = made.mono;
    engine = std::make_unique<engine::Engine>(std::move(made.config));
    engine::ui::InstallUi(*engine);
    app::AppService::SetFactories([s = script] { return std::make_unique<ScriptedWrapper>(s); },
                                  [s = script] { return std::make_unique<ScriptedEvents>(s); });
    app::AppService* app = app::AppService::Instance();
    engine->routines().Start(app->Initialize());
    for (int i = 0; i < 3 && !app->IsInitialized(); ++i) Frame();
  }

  void OpenLanguageScreen() {
    ASSERT_TRUE(Press("Menu/SettingsButton"));
    ASSERT_TRUE(Press("Settings/LanguageButton"));
    ASSERT_TRUE(Active("Language"));
    Frame();  // the buttons start and register with the service
  }

  std::vector<std::string> Marked() {
    std::vector<std::string> out;
    for (auto* b : engine->FindObjectsOfType<ChangeLanguageButtonScript>(true)) {
      const bool checked = b->_checkMark && b->_checkMark->activeSelf();
      EXPECT_EQ(checked, b->IsMarked()) << b->sceneObject().name();
      if (checked) out.push_back(b->sceneObject().name());
    }
    return out;
  }

  engine::Color NameColour(const std::string& language) {
    return TextColour("Language/Panel/List/" + language + "/Name");
  }
  engine::Color TextColour(const std::string& path) {
    engine::SceneObject* o = Find(path);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->color : engine::Color{};
  }

  std::string configText;
  std::shared_ptr<LocalizationService> service;
};

TEST_F(LanguageScreenTest, ChoosingALanguageMarksOnlyItsButtonAndHoldsAfterARestart) {
  StartLocalization();
  MakeEngineOnDisk();
  LoadUi();
  OpenLanguageScreen();
  // A button per shipped language, named as the service names it.
  EXPECT_EQ(engine->FindObjectsOfType<ChangeLanguageButtonScript>(true).size(),
            service->GetAllLanguageNames().size());
  EXPECT_EQ(Marked(), std::vector<std::string>{"English"});
  const engine::Color active{2.f / 255.f, 240.f / 255.f, 58.f / 255.f, 1.f};
  const engine::Color inactive{240.f / 255.f, 240.f / 255.f, 240.f / 255.f, 1.f};
  EXPECT_EQ(NameColour("English"), active);

  ASSERT_TRUE(Press("Language/Panel/List/German"));
  EXPECT_EQ(Marked(), std::vector<std::string>{"German"});
  EXPECT_EQ(NameColour("German"), active);
  EXPECT_EQ(NameColour("English"), inactive);
  EXPECT_EQ(engine->prefs().GetString("Language"), "German");
  EXPECT_EQ(service->ActiveLanguage()->Name(), "German");
  // The settings texts follow at once.
  Frame();
  EXPECT_EQ(TextOf("Settings/LanguageButton/Label"), "SPRACHE");
  ASSERT_TRUE(Press("Language/Panel/CloseButton"));
  EXPECT_FALSE(Active("Language"));

  // A new start: the device still speaks English, the boot restores the choice.
  engine.reset();
  StartLocalization();
  ASSERT_EQ(service->ActiveLanguage()->Name(), "English");
  MakeEngineOnDisk();
  Json objects = Json::array(
      {{{"name", "Boot"}, {"components", Json::array({{{"type", "InitObject"}}})}},
       {{"name", "GameController"},
        {"id", "gc"},
        {"components", Json::array({{{"type", "GameControllerScript"}, {"uiController", "ui"}}})}},
       {{"template", "templates/ui/LevelUI"}, {"id", "ui"}}});
  Write("scenes/BootAndUi.json", Json{{"objects", objects}});
  ASSERT_TRUE(engine->LoadSceneNow("BootAndUi"));
  Frame();
  OpenLanguageScreen();
  EXPECT_EQ(Marked(), std::vector<std::string>{"German"});
}

// In Arabic and Hebrew every settings row and language button swaps sides: the
// icon (or check box) that sits left of the caption in English sits right of it,
// the state on the right moves left, left-aligned captions align right, and the
// language list starts from the right. Back in English the authored layout returns.
TEST_F(LanguageScreenTest, RightToLeftLanguagesMirrorTheRows) {
  StartLocalization();
  MakeEngine();
  LoadUi();
  OpenLanguageScreen();
  struct Row {
    const char* first;   // left in English
    const char* second;  // right of it in English
  };
  const Row rows[] = {{"Settings/Vibration/Icon", "Settings/Vibration/HapticsON"},
                      {"Settings/Sound/Icon", "Settings/Sound/On"},
                      {"Settings/Sound/Label", "Settings/Sound/On"},
                      {"Settings/LanguageButton/Icon", "Settings/LanguageButton/Label"},
                      {"Language/Panel/List/English/Checkbox", "Language/Panel/List/English/Name"},
                      {"Language/Panel/List/English", "Language/Panel/List/German"}};
  auto centreX = [&](const char* path) { return ScreenCentre(*Find(path)).x; };
  auto alignment = [&](const char* path) {
    return Find(path)->GetComponent<engine::ui::Text>()->alignment;
  };
  std::map<std::string, float> english;
  for (const Row& r : rows) {
    EXPECT_LT(centreX(r.first), centreX(r.second)) << r.first;
    english[r.first] = centreX(r.first);
    english[r.second] = centreX(r.second);
  }
  EXPECT_EQ(alignment("Settings/Sound/Label"), engine::ui::TextAnchor::MiddleLeft);
  for (const char* language : {"Arabic", "Hebrew", "English"}) {
    SCOPED_TRACE(language);
    ASSERT_TRUE(Press(std::string("Language/Panel/List/") + language));
    Frame();
    const bool rtl = std::string(language) != "English";
    for (const Row& r : rows) {
      EXPECT_EQ(centreX(r.first) > centreX(r.second), rtl) << r.first;
      if (!rtl) {
        EXPECT_NEAR(centreX(r.first), english[r.first], 0.01f) << r.first;
      }
    }
    EXPECT_EQ(alignment("Settings/Sound/Label"),
              rtl ? engine::ui::TextAnchor::MiddleRight : engine::ui::TextAnchor::MiddleLeft);
    EXPECT_EQ(alignment("Language/Panel/List/English/Name"),
              rtl ? engine::ui::TextAnchor::MiddleRight : engine::ui::TextAnchor::MiddleLeft);
  }
}

TEST_F(LanguageScreenTest, ButtonsLeaveTheServiceWhenDestroyedEvenAfterItStopped) {
  StartLocalization();
  MakeEngine();
  LoadUi();
  ASSERT_TRUE(Press("Menu/SettingsButton"));
  Frame();
  const size_t before = service->ObserverCount();
  ASSERT_TRUE(Press("Settings/LanguageButton"));
  Frame();
  const size_t buttons = engine->FindObjectsOfType<ChangeLanguageButtonScript>(true).size();
  // The buttons, and the screen's own texts made when it first showed.
  EXPECT_GE(service->ObserverCount(), before + buttons);
  engine->Destroy(Find("Language"));
  Frame();
  EXPECT_EQ(service->ObserverCount(), before);

  // Second screen, then the service goes first: releasing the buttons must not reach it.
  LoadUi();
  OpenLanguageScreen();
  Talvane::Localization::InstallLocalizationService(nullptr);
  std::weak_ptr<LocalizationService> gone = service;
  service.reset();
  ASSERT_TRUE(gone.expired());
  engine.reset();  // releases every button
  // A press with no service logs and stores nothing.
  MakeEngine();
  LoadUi();
  ASSERT_TRUE(Press("Menu/SettingsButton"));
  ASSERT_TRUE(Press("Settings/LanguageButton"));
  Frame();
  ASSERT_TRUE(Press("Language/Panel/List/French"));
  EXPECT_EQ(engine->prefs().GetString("Language", "none"), "none");
}

class FixedAddresses final : public IPrivacyAddresses {
 public:
  FixedAddresses(std::string pp, std::string tos) : pp_(std::move(pp)), tos_(std::move(tos)) {}
  std::string GetPrivacyPolicyUrl() const override { return pp_; }
  std::string GetTermsOfServiceUrl() const override { return tos_; }

 private:
  std::string pp_, tos_;
};

TEST_F(UiTest, PrivacyButtonsOpenTheAddressForTheDeviceLanguage) {
  struct Case {
    const char* pp;
    const char* tos;
    std::vector<std::string> opened;  // after pressing privacy, then terms
  };
  const Case cases[] = {
      {"https://example.org/de/privacy",
       "http://example.org/de/terms",
       {"https://example.org/de/privacy", "http://example.org/de/terms"}},
      // Only web pages: a store link, a script or a local file from a patched
      // configuration is refused.
      {"market://details?id=x", "javascript:alert(1)", {}},
      {"file:///etc/passwd", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pp);
    InstallPrivacyAddresses(std::make_shared<FixedAddresses>(c.pp, c.tos));
    script->urls.clear();
    MakeEngine();
    LoadUi();
    ASSERT_TRUE(Press("Menu/SettingsButton"));
    ASSERT_TRUE(Press("Settings/PrivacyPolicyButton"));
    ASSERT_TRUE(Press("Settings/TermsButton"));
    EXPECT_EQ(script->urls, c.opened);
  }
  // Before the application installs its source, a press opens nothing.
  InstallPrivacyAddresses(nullptr);
  script->urls.clear();
  ASSERT_TRUE(Press("Settings/PrivacyPolicyButton"));
  EXPECT_TRUE(script->urls.empty());
}

}  // namespace
}  // namespace rampline::game::uitest

namespace rampline::game::uitest {
namespace {

// Escape is the phone's back key: it closes the language screen, then the settings under
// it, one a press; on the menu it does nothing (the level does not start, nothing opens).
TEST_F(UiTest, BackKeyClosesTheTopmostPanelAndLeavesTheMenuAlone) {
  MakeEngine();
  LoadUi();
  auto back = [&] {
    engine->input().InjectKey("escape", true);
    Frame();
    engine->input().InjectKey("escape", false);
    Frame();
  };
  ASSERT_TRUE(Press("Menu/SettingsButton"));
  ASSERT_TRUE(Press("Settings/LanguageButton"));
  Frame();
  ASSERT_TRUE(Active("Language"));
  back();
  EXPECT_FALSE(Active("Language"));
  EXPECT_TRUE(Active("Settings"));
  back();
  EXPECT_FALSE(Active("Settings"));
  EXPECT_TRUE(Active("Menu"));
  back();
  EXPECT_TRUE(Active("Menu"));
  EXPECT_FALSE(Active("Settings"));
  EXPECT_FALSE(gc->started());
}

}  // namespace
}  // namespace rampline::game::uitest
