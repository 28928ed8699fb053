/*
 * Reads the game's sound settings from a JSON asset on the first call to Instance and keeps them
 * for later calls. Parse starts from a default GameSettings and overwrites just the keys it finds,
 * so a partial file is valid. A value of the wrong type raises a ContentError that names the file
 * and the key.
 */
#include "game/constants/GameSettings.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::game {
namespace {

using Json = nlohmann::json;

// A static inside a function is created on first use, so it is ready even when another file's
// static initialiser asks for the settings.
std::shared_ptr<const GameSettings>& Loaded() {
  static std::shared_ptr<const GameSettings> settings;
  return settings;
}

void ReadClip(const Json& j, const char* key, std::string& out, const std::string& file) {
  auto it = j.find(key);
  // A missing or null key keeps the default, while an empty string is a value and replaces it.
  if (it == j.end() || it->is_null()) return;
  if (!it->is_string())
    throw engine::ContentError(file, std::string("$.") + key, "expected a clip path");
  out = it->get<std::string>();
}

void ReadClips(const Json& j, const char* key, std::vector<std::string>& out,
               const std::string& file) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_array())
    throw engine::ContentError(file, std::string("$.") + key, "expected an array of clip paths");
  // A list replaces the defaults instead of adding to them, so an empty array leaves no clips. If
  // a later element is wrong, the half-filled list is lost with the settings object when the
  // exception leaves Parse.
  out.clear();
  for (const Json& clip : *it) {
    if (!clip.is_string())
      throw engine::ContentError(file, std::string("$.") + key, "expected a clip path");
    out.push_back(clip.get<std::string>());
  }
}

std::shared_ptr<GameSettings> Parse(const std::string& path, engine::Assets& assets) {
  const std::string file = path + ".json";
  Json j;
  try {
    // The last two arguments make syntax errors throw and let the file contain comments. The catch
    // below turns such an error into a ContentError, so callers see one error type for bad syntax
    // and bad values.
    j = Json::parse(assets.ReadText(file), nullptr, true, true);
  } catch (const Json::parse_error& e) {
    throw engine::ContentError(file, "$", e.what());
  }
  if (!j.is_object()) throw engine::ContentError(file, "$", "expected an object");
  auto s = std::make_shared<GameSettings>();
  ReadClip(j, "engineClip", s->engineClip, file);
  ReadClip(j, "engineStartClip", s->engineStartClip, file);
  ReadClip(j, "boostClip", s->boostClip, file);
  ReadClip(j, "wheelSkidClip", s->wheelSkidClip, file);
  ReadClip(j, "windClip", s->windClip, file);
  ReadClips(j, "crashClip", s->crashClip, file);
  ReadClip(j, "purchaseClip", s->purchaseClip, file);
  ReadClip(j, "countingPointsAudioClip", s->countingPointsAudioClip, file);
  ReadClip(j, "labelSlideAudioClip", s->labelSlideAudioClip, file);
  ReadClip(j, "asphaltClip", s->asphaltClip, file);
  // Unlike the clip keys, a null here is an error, as only a missing key keeps the default volume.
  // The range is not checked.
  if (auto it = j.find("audioVolume"); it != j.end()) {
    if (!it->is_number()) throw engine::ContentError(file, "$.audioVolume", "expected a number");
    s->audioVolume = it->get<float>();
  }
  ReadClip(j, "upgradeButtonClip", s->upgradeButtonClip, file);
  ReadClip(j, "buttonClip", s->buttonClip, file);
  ReadClip(j, "buttonInactiveClip", s->buttonInactiveClip, file);
  ReadClip(j, "cashButtonClip", s->cashButtonClip, file);
  ReadClip(j, "pickupCoinClip", s->pickupCoinClip, file);
  ReadClips(j, "glassBreakClip", s->glassBreakClip, file);
  ReadClips(j, "fireworksClip", s->fireworksClip, file);
  ReadClip(j, "levelCompletedClip", s->levelCompletedClip, file);
  ReadClip(j, "minigameTickClip", s->minigameTickClip, file);
  ReadClip(j, "boostStartClip", s->boostStartClip, file);
  ReadClip(j, "hoverEngineClip", s->hoverEngineClip, file);
  ReadClip(j, "hoverEngineStartClip", s->hoverEngineStartClip, file);
  return s;
}

}  // namespace

void GameSettings::RegisterLoader() {
  static std::once_flag once;
  // Instance comes through here again after a Reset, and the once flag keeps the loader from being
  // registered twice.
  std::call_once(once, [] { engine::AssetLoaders::Register<GameSettings>(Parse); });
}

const GameSettings& GameSettings::Instance() {
  std::shared_ptr<const GameSettings>& loaded = Loaded();
  if (!loaded) {
    RegisterLoader();
    engine::Engine* engine = engine::Engine::Current();
    std::shared_ptr<GameSettings> asset =
        engine ? engine->assets().TryLoad<GameSettings>(kResourcePath) : nullptr;
    // When there is no engine or no asset, the defaults are stored like a loaded file. They then
    // stay in use, even if an engine appears later, until Reset is called.
    loaded = asset ? std::shared_ptr<const GameSettings>(std::move(asset))
                   : std::make_shared<const GameSettings>();
  }
  return *loaded;
}

// The next Instance call loads again. References from earlier calls should not be kept across
// this, since the pointer that held their object is dropped.
void GameSettings::Reset() { Loaded().reset(); }

}  // namespace rampline::game
