// Registers the game UI's component types. The level's own registration of the
// UI types it drives is completed here (a type registered twice keeps one entry,
// with the fields and methods of both).
#include "engine/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LocalizationTypes.h"
#include "framework/localization/LocalizedTextComponent.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/ButtonGridScript.h"
#include "game/ui/ChangeCarButton.h"
#include "game/ui/EndScreenAdBonusScript.h"
#include "game/ui/NoAdScript.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "game/ui/KeepAboveBanner.h"
#include "game/ui/TurboBar.h"
#include "game/ui/TutorialBarScript.h"
#include "game/ui/UIController.h"
#include "game/ui/UnlockBarScript.h"
#include "game/ui/UpdateButtonScript.h"
#include "game/ui/UpgradeButtonSound.h"
#include "game/ui/ButtonClickSound.h"

namespace rampline::game {
namespace {

using engine::ComponentRegistry;

// Ties the strings used in content files to UIController members. The compiler checks only the
// member pointer on the right, not the string on the left, so a misspelled or altered string still
// builds but no longer matches the content. Spellings such as endScreeenButttonGrid and the mixed
// capitals therefore have to survive a rename of the C++ member. State that the class works out
// for itself, such as hapticsOn, hapticsOff, _carVariant and settingsMenuArranged_, is not listed
// here.
void RegisterController() {
  using UI = UIController;
  // One unbroken chain: each Field and Method call adds to the UIController entry opened by
  // Register. Methods with parameters, such as ShowNewCarScreen(int) and ShowAdForCar(bool), are
  // bound with their exact signature, so a changed parameter list also affects whatever invokes
  // them by name.
  ComponentRegistry::Global()
      .Register<UI>("UIController")
      .Field("obstacleSprite", &UI::obstacleSprite)
      .Field("bonusLevelObstacleSprite", &UI::bonusLevelObstacleSprite)
      .Field("endScreenSprite", &UI::endScreenSprite)
      .Field("bonusLevelEndScreenSprite", &UI::bonusLevelEndScreenSprite)
      .Field("carToUnlockSprites", &UI::carToUnlockSprites)
      .Field("menuTargetLabel", &UI::menuTargetLabel)
      .Field("menuTargetImage", &UI::menuTargetImage)
      .Field("mainMenuScreen", &UI::mainMenuScreen)
      .Field("mainMenuBottomBar", &UI::mainMenuBottomBar)
      .Field("mainMenuCrossPromo", &UI::mainMenuCrossPromo)
      .Field("bonusLevelText", &UI::bonusLevelText)
      .Field("distLabel", &UI::distLabel)
      .Field("cashLabel", &UI::cashLabel)
      .Field("endScreeenButttonGrid", &UI::endScreeenButttonGrid)
      .Field("endScreen", &UI::endScreen)
      .Field("endScreenCashLabel", &UI::endScreenCashLabel)
      .Field("endScreenProgressBar", &UI::endScreenProgressBar)
      .Field("nextLevelButton", &UI::nextLevelButton)
      .Field("collectButton", &UI::collectButton)
      .Field("AdCollectButton", &UI::AdCollectButton)
      .Field("tutorialBar", &UI::tutorialBar)
      .Field("upgradeButtons", &UI::upgradeButtons)
      .Field("skipButton", &UI::skipButton)
      .Field("startButton", &UI::startButton)
      .Field("nextStageButton", &UI::nextStageButton)
      .Field("noAdPopup", &UI::noAdPopup)
      .Field("NewCarUnlockedScreen", &UI::NewCarUnlockedScreen)
      .Field("endBonus", &UI::endBonus)
      .Field("gameController", &UI::gameController)
      .Field("SettingsScreen", &UI::SettingsScreen)
      .Field("offlineRewardScreen", &UI::offlineRewardScreen)
      .Field("RateUsScreen", &UI::RateUsScreen)
      .Field("levelLabel", &UI::levelLabel)
      .Field("turboBar", &UI::turboBar)
      .Method("StartLevel", &UI::StartLevel)
      .Method("CarTookOff", &UI::CarTookOff)
      .Method("HideTutorialBar", &UI::HideTutorialBar)
      .Method("ShowNewCarScreen", &UI::ShowNewCarScreen)
      .Method("HideNewCarScreen", &UI::HideNewCarScreen)
      .Method("ShowAdForCar", &UI::ShowAdForCar)
      .Method("SkipNewCar", &UI::SkipNewCar)
      .Method("ShowEndScreenAd", &UI::ShowEndScreenAd)
      .Method("ShowGreenCollectButton", &UI::ShowGreenCollectButton)
      .Method("OnLevelEnd", &UI::OnLevelEnd)
      .Method("UpdateButtons", &UI::UpdateButtons)
      .Method("ShowNoAd", &UI::ShowNoAd)
      .Method("ShowOfflineRewardScreen", &UI::ShowOfflineRewardScreen)
      .Method("OfflineCollect", &UI::OfflineCollect)
      .Method("HideOfflineRewardScreen", &UI::HideOfflineRewardScreen)
      .Method("ShowRateUs", &UI::ShowRateUs)
      .Method("OnRateUsButton", &UI::OnRateUsButton)
      .Method("SwitchHaptics", &UI::SwitchHaptics)
      .Method("SwitchSettingsScreenActive", &UI::SwitchSettingsScreenActive);
}

void RegisterSmallParts() {
  auto& r = ComponentRegistry::Global();
  // Has no fields because it measures what it needs: the authored height is read from the object's
  // own RectTransform on the first frame.
  r.Register<KeepAboveBanner>("KeepAboveBanner");
  // _maxLength and _initialized stay out of the list, since the bar takes its full width from the
  // mask itself. SetBarPercent expects a fraction despite its name: 0.5 means half the width, not
  // 50.
  r.Register<TurboBar>("TurboBar")
      .Field("mask", &TurboBar::mask)
      .Method("Show", &TurboBar::Show)
      .Method("Hide", &TurboBar::Hide)
      .Method("SetBarPercent", &TurboBar::SetBarPercent);
  // Only tuning values and the two moving parts are published; the swing direction _dir is running
  // state and starts at 1. With the header's defaults a sweep from one side to the other covers 2
  // * 385 = 770 units, which at 350 units per second takes 2.2 seconds.
  r.Register<TutorialBarScript>("TutorialBarScript")
      .Field("wheelImage", &TutorialBarScript::wheelImage)
      .Field("handAndWheel", &TutorialBarScript::handAndWheel)
      .Field("_speed", &TutorialBarScript::_speed)
      .Field("_amplitude", &TutorialBarScript::_amplitude)
      .Field("_maxRotation", &TutorialBarScript::_maxRotation);
  r.Register<EmbeddedSquareAdPlayer>("EmbeddedSquareAdPlayer")
      .Field("renderTextureResolution", &EmbeddedSquareAdPlayer::renderTextureResolution)
      .Field("rawImage", &EmbeddedSquareAdPlayer::rawImage)
      .Field("frame", &EmbeddedSquareAdPlayer::frame);
  // The countdown _lifetime and the flags _show and _hide are running state and are left out. Both
  // alphas are fractions from 0 to 1, not bytes: the image's default of 200 / 255 is about 0.78.
  r.Register<NoAdScript>("NoAdScript")
      .Field("_text", &NoAdScript::_text)
      .Field("_txtTargetAlpha", &NoAdScript::_txtTargetAlpha)
      .Field("_image", &NoAdScript::_image)
      .Field("_imageTargetAlpha", &NoAdScript::_imageTargetAlpha)
      .Field("_speedScale", &NoAdScript::_speedScale)
      .Method("Show", &NoAdScript::Show)
      .Method("Hide", &NoAdScript::Hide);
  // UIController also works with this component directly: ShowEndScreen writes baseCash and
  // ShowEndScreenAd reads GetRewardMultiplier. Neither goes through a registered name.
  r.Register<EndScreenAdBonusScript>("EndScreenAdBonusScript")
      .Field("arrow", &EndScreenAdBonusScript::arrow)
      .Field("cash", &EndScreenAdBonusScript::cash)
      .Field("speed", &EndScreenAdBonusScript::speed)
      .Field("maxRotation", &EndScreenAdBonusScript::maxRotation)
      .Method("SetCash", &EndScreenAdBonusScript::SetCash);
}

void RegisterUpgrades() {
  auto& r = ComponentRegistry::Global();
  using B = UpdateButtonScript;
  // FirstUpdate and UpdateButton are also called straight from UIController, for each entry of its
  // upgradeButtons that carries this script. Init, which hands over the controller, is not among
  // the names here, and UIController::Init calls it before FirstUpdate.
  r.Register<B>("UpdateButtonScript")
      .Field("UpgradeKey", &B::UpgradeKey)
      .Field("UpgradeBars", &B::UpgradeBars)
      .Field("LevelCounter", &B::LevelCounter)
      .Field("ShineOverlay", &B::ShineOverlay)
      .Field("uiController", &B::uiController)
      .Method("FirstUpdate", &B::FirstUpdate)
      .Method("UpdateButton", &B::UpdateButton)
      .Method("BuyUpgrade", &B::BuyUpgrade)
      .Method("Shine", &B::Shine);
  // This component and the next register a bare name: content can attach them but finds no field
  // to set and no method to call.
  r.Register<UpgradeButtonSound>("UpgradeButtonSound");
  r.Register<ButtonClickSound>("ButtonClickSound");
}

void RegisterCarGrid() {
  auto& r = ComponentRegistry::Global();
  // The grid is filled from C++, when UIController::ShowEndScreen calls PopulateGrid with the
  // stage, the car variant and itself. Content supplies only the prefab.
  r.Register<ButtonGridScript>("ButtonGridScript")
      .Field("buttonPrefab", &ButtonGridScript::buttonPrefab)
      .Method("UnmarkButtons", &ButtonGridScript::UnmarkButtons);
  using C = ChangeCarButton;
  r.Register<C>("ChangeCarButton")
      .Field("spritesByLevelCarAndVariant", &C::spritesByLevelCarAndVariant)
      .Field("GrayCar", &C::GrayCar)
      .Field("ColorCar", &C::ColorCar)
      .Field("Lock", &C::Lock)
      .Field("AdIcon", &C::AdIcon)
      .Field("CarChosen", &C::CarChosen)
      .Field("state", &C::state)
      .Method("OnClick", &C::OnClick)
      .Method("SetCarUnlocked", &C::SetCarUnlocked)
      .Method("SetCarAdUnlock", &C::SetCarAdUnlock)
      .Method("SetCarLocked", &C::SetCarLocked)
      .Method("DisableChosen", &C::DisableChosen);
  using U = UnlockBarScript;
  // A leading underscore does not keep a member out of reach here: _nextLevelCarImage,
  // _nextLevelButton and _spriteId are published like the others, so content may set them and the
  // underscore belongs to the string.
  r.Register<U>("UnlockBarScript")
      .Field("upgradesBarObject", &U::upgradesBarObject)
      .Field("nextLevelList", &U::nextLevelList)
      .Field("_nextLevelCarImage", &U::_nextLevelCarImage)
      .Field("_nextLevelButton", &U::_nextLevelButton)
      .Field("CarVariants", &U::CarVariants)
      .Field("textureON", &U::textureON)
      .Field("textureOFF", &U::textureOFF)
      .Field("textureSemiFilled", &U::textureSemiFilled)
      .Field("textureFilling", &U::textureFilling)
      .Field("_spriteId", &U::_spriteId)
      .Method("Init", &U::Init)
      .Method("CreateBars", &U::CreateBars)
      .Method("UpdateBars", &U::UpdateBars);
}

}  // namespace

// Declared here by hand instead of through a header, so it must match the definition in
// SettingsAndMotionTypes.cpp exactly. It also has to stay outside the unnamed namespace above:
// inside it, this would declare a different, file-local function and the program would not link.
void RegisterSettingsAndMotionTypes();

// Single entry point for the whole game UI; it has to run before content that names these types is
// loaded. The helpers above are file-local, so a new group of types takes effect only once its
// function is called from here.
void RegisterGameUiTypes() {
  // The level UI's content uses the toolkit's elements and localized texts.
  engine::ui::RegisterUiTypes();
  Talvane::Localization::RegisterLocalizationTypes();
  RegisterController();
  RegisterSmallParts();
  RegisterUpgrades();
  RegisterCarGrid();
  RegisterSettingsAndMotionTypes();
}

}  // namespace rampline::game
