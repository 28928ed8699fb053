/*
 * Runs the start-up sequence in two parts: OnFirstFrame applies the stored language and shuts down
 * a service that is already up, then the Boot routine initializes it, converts the save and loads
 * the scene. Both parts work on the engine's preference store, where the stored version decides
 * whether conversion runs.
 */
#include "game/boot/InitObject.h"

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/localization/ILocalizationService.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;

}  // namespace

void InitObject::OnFirstFrame() {
  const std::string language = engine().prefs().GetString(Keys::Language, "");
  if (!language.empty()) {
    // The framework's service, started before the boot scene (or one installed by a tool).
    if (auto localization = Talvane::Localization::CurrentLocalizationService()) {
      localization->SetActiveLanguage(language);
    } else {
      engine::EngineLog::Warning("InitObject: no localization service; language '" + language +
                                 "' not applied");
    }
  }
  app::AppService* service = app::AppService::Instance();
  // Boot initializes the service again, so one still running is taken down first.
  if (service && service->IsInitialized()) service->Deinitialize();
  StartRoutine(Boot());
}

engine::Routine InitObject::Boot() {
  if (app::AppService* service = app::AppService::Instance()) co_await service->Initialize();
  co_await engine::NextFrame{};
  // Conversion comes before the load, so the course scene starts with the new keys in place.
  SaveConverter();
  const int stageId = SavedProgress::ReadStageId(engine().prefs());
  engine().LoadScene(Constants::GetSceneName(stageId));
}

void InitObject::SaveConverter() {
  if (engine::Engine* engine = engine::Engine::Current()) SaveConverter(engine->prefs());
}

void InitObject::SaveConverter(engine::PreferenceStore& prefs) {
  // A missing version also reads as 0, so a fresh save passes through here too.
  if (SavedProgress::ReadInt(prefs, Keys::Version, 0) != 0) return;
  prefs.SetInt(Keys::ShownCashBonusLevel, SavedProgress::ReadInt(prefs, Keys::CashBonusLevel, 0));
  auto shownSum = [&](const char* shown, const char* bought, const char* fake) {
    // Summed in 64 bits: two levels of 2,000,000,000 would overflow an int before HeldInRange
    // could limit them.
    const int64_t sum = static_cast<int64_t>(SavedProgress::ReadInt(prefs, bought)) +
                        SavedProgress::ReadInt(prefs, fake);
    prefs.SetInt(shown, SavedProgress::HeldInRange(shown, sum));
  };
  shownSum(Keys::ShownPowerLevel, Keys::PowerLevel, Keys::FakePowerLevel);
  shownSum(Keys::ShownTiresLevel, Keys::TiresLevel, Keys::FakeTiresLevel);
  prefs.SetInt(Keys::Version, Constants::Version::CurrentVersion);
  for (int i = 0; i < Constants::GetScenesCount(); ++i) {
    // Old car keys are indexed by i, scene names by 2 * i: i = 3 pairs savedCarKey[3] with the
    // name at 6.
    const std::string scene = Constants::GetBasicOrderSceneName(2 * i);
    for (int v = 0; v < 2; ++v) {
      const int car = SavedProgress::ReadInt(
          prefs, std::string(Keys::savedCarKey[static_cast<size_t>(i)]) + std::to_string(v), 0);
      prefs.SetInt(Keys::GetCurrentCarSaveKey(scene, v), car);
      // Only the car in use is carried over, so it is marked both available and unlocked under its
      // new keys.
      prefs.SetInt(Keys::GetCarAbleToUnlockSaveKey(scene, v, car), 1);
      prefs.SetInt(Keys::GetCarUnlockedSaveKey(scene, v, car), 1);
    }
  }
  prefs.Save();
}

}  // namespace rampline::game
