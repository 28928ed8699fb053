#include <gtest/gtest.h>

#include "framework/localization/ILocalizationService.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

using Talvane::Localization::ILanguage;
using Talvane::Localization::ILanguageChangeObserver;

// Records the languages the boot asks for, and whether the application service
// existed at that moment.
class RecordingLocalization final : public Talvane::Localization::ILocalizationService {
 public:
  std::vector<std::string> requested;
  bool serviceExisted = false;

  // This overload, taking a name, is the one that records. The pointer and index overloads below
  // do nothing, so a boot that used them would leave the list empty and fail the test.
  void SetActiveLanguage(std::string_view name) override {
    requested.emplace_back(name);
    if (auto* engine = engine::Engine::Current()) {
      // The flag is overwritten by each request, so it describes the latest one. The test also
      // requires exactly one request, which makes the flag's meaning certain.
      serviceExisted = engine->FindObjectOfType<app::AppService>(true) != nullptr;
    }
  }
  void SetActiveLanguage(const ILanguage*) override {}
  void SetActiveLanguage(int) override {}
  const ILanguage* ActiveLanguage() const override { return nullptr; }
  const ILanguage* GetLanguage(std::string_view) const override { return nullptr; }
  std::vector<const ILanguage*> GetAllLanguages() const override { return {}; }
  std::vector<std::string> GetAllLanguageNames() const override { return {}; }
  // Lookups that return text give back the key, so callers get something readable without any
  // language data.
  std::string GetString(std::string_view key) const override { return std::string(key); }
  std::string GetString(std::string_view key, std::string_view) const override {
    return std::string(key);
  }
  std::string GetString(std::string_view key, const ILanguage*) const override {
    return std::string(key);
  }
  // The Try lookups report a miss and leave the output string as it was.
  bool TryGetString(std::string_view, std::string&) const override { return false; }
  bool TryGetString(std::string_view, std::string_view, std::string&) const override {
    return false;
  }
  bool TryGetString(std::string_view, const ILanguage*, std::string&) const override {
    return false;
  }
  std::string GetStringFormat(std::string_view key,
                              const std::vector<std::string>&) const override {
    return std::string(key);
  }
  bool TryGetStringFormat(std::string_view, std::string&,
                          const std::vector<std::string>&) const override {
    return false;
  }
  std::vector<std::string> GetAllStrings() const override { return {}; }
  std::vector<std::string> GetAllStrings(const ILanguage*) const override { return {}; }
  void RegisterILanguageChangeObserver(ILanguageChangeObserver&) override {}
  void UnregisterILanguageChangeObserver(ILanguageChangeObserver&) override {}
  std::string ApplyBiDi(std::string_view text) const override { return std::string(text); }
  bool FontSupportsLanguage(const engine::ui::Font*, const ILanguage*) override { return true; }
  std::shared_ptr<engine::ui::Font> ValidateFont(const std::shared_ptr<engine::ui::Font>& font,
                                                 std::string_view) override {
    return font;
  }
  std::shared_ptr<engine::ui::Font> ValidateFontForCurrentLanguage(
      const std::shared_ptr<engine::ui::Font>& font) override {
    return font;
  }
  std::shared_ptr<const Talvane::Localization::LocalizationConfigNode> ConfigNode() const override {
    return nullptr;
  }
  // Start and stop call back at once, before returning, so nothing has to wait for a frame.
  void StartService(std::function<void(bool)> done) override { done(true); }
  void StopService(std::function<void()> done) override { done(); }
};

class BootLanguageTest : public LevelTest {
 protected:
  void TearDown() override {
    Talvane::Localization::InstallLocalizationService(nullptr);
    LevelTest::TearDown();
  }
};

TEST_F(BootLanguageTest, StoredLanguageIsRestoredBeforeTheServiceStarts) {
  // The empty entry is the first start, with no language stored; the other is a returning player.
  for (const char* stored : {"", "Polish"}) {
    SCOPED_TRACE(stored);
    // A new recorder for each case keeps the requests of one boot out of the next.
    auto localization = std::make_shared<RecordingLocalization>();
    Talvane::Localization::InstallLocalizationService(localization);
    // For the empty entry the Language key is left out altogether, not stored as an empty text.
    // Both branches spell out the map type because a conditional cannot choose between bare
    // braces.
    MakeEngine({}, *stored ? std::map<std::string, std::string>{{"Language", stored}}
                           : std::map<std::string, std::string>{});
    Write("scenes/Boot.json",
          {{"objects", Json::array({{{"name", "InitObject"},
                                     {"components", Json::array({{{"type", "InitObject"}}})}}})}});
    ASSERT_TRUE(engine->LoadSceneNow("Boot"));
    // The boot spreads over several frames; after four it must have moved on to the first game
    // scene.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(engine->activeSceneName(), Constants::GetSceneName(0));
    if (*stored) {
      EXPECT_EQ(localization->requested, std::vector<std::string>{stored});
      // The language was set while no application service existed yet, so anything the service
      // does at start already finds the restored language.
      EXPECT_FALSE(localization->serviceExisted);
    } else {
      // Without a stored language the boot must not ask for one, not even with an empty name.
      EXPECT_TRUE(localization->requested.empty());
    }
  }
}

}  // namespace
}  // namespace rampline::game::testing
