// The privacy popup lays its two links out in the texts' reading direction: terms first,
// so on the left in English and on the right in Hebrew or Arabic. The direction is the
// first strongly directional character's.
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "platform/NativeBridge.h"
#include "platform/PrivacyPopupStandin.h"
#include "platform/StandinSettings.h"
#include "platform/TextDirection.h"

namespace rampline::platform {
namespace {

TEST(TextDirectionTest, TheFirstStrongCharacterDecides) {
  struct Case {
    const char* text;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"Important Notice", false},
      {"הודעה חשובה", true},
      {"إشعار مهم", true},
      {"2026 — הודעה", true},        // digits and punctuation are weak: the Hebrew decides
      {"Notice: הודעה", false},      // the Latin letter comes first
      {"123 ...", false},            // nothing strong
      {"", false},
      {"\xff\xfe not UTF-8", false},  // bytes that are no text read as the default
  };
  for (const Case& c : cases) EXPECT_EQ(ReadsRightToLeft(c.text), c.rightToLeft) << c.text;
}

TEST(PrivacyPopupDirectionTest, TheLinksFollowTheTextsDirection) {
  for (bool hebrew : {false, true}) {
    SCOPED_TRACE(hebrew ? "Hebrew" : "English");
    StandinSettings::Set({}, nlohmann::json::object());
    engine::EngineConfig config;
    config.prefs = engine::MakeMemoryPreferenceStore();
    engine::Engine engine(std::move(config));
    PrivacyPopupStandin::Install();
    const NativeArgs texts =
        hebrew ? NativeArgs{std::string("הודעה חשובה"), std::string("אני מאשר"), std::string("תנאים"),
                            std::string("פרטיות"), std::string("אישור"), std::string("https://x/tos"),
                            std::string("https://x/pp"), std::string("יש לאשר")}
               : NativeArgs{std::string("Important Notice"), std::string("I confirm"),
                            std::string("Terms"), std::string("Privacy"), std::string("Accept"),
                            std::string("https://x/tos"), std::string("https://x/pp"),
                            std::string("Accept first")};
    NativeClasses::CallStatic(PrivacyPopupStandin::kClassName, "ShowTosAndPrivacyPolicyPopup", texts);
    auto left = [&](const char* path) {
      auto* object = engine.FindByPath(path);
      EXPECT_NE(object, nullptr) << path;
      return object ? object->GetComponent<engine::ui::RectTransform>()->anchorMin.x : -1.f;
    };
    const float terms = left("PrivacyPopup/Panel/TermsOfService");
    const float privacy = left("PrivacyPopup/Panel/PrivacyPolicy");
    EXPECT_EQ(terms > privacy, hebrew) << "terms at " << terms << ", privacy at " << privacy;
    engine.Shutdown();
  }
}

}  // namespace
}  // namespace rampline::platform
