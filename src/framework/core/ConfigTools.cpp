/*
 * Loads the configuration document, checks its MD5 against an expected hash and merges a stored
 * patch from the persistent data directory. One shared state holds the cached Config, the hash
 * result, the overrides and the preference store. LoadConfig(bool) reads the text, hands it to the
 * overload that parses and patches, and keeps the result. The application paths and the preference
 * store have to be set before the first load, because a stored patch is deleted when no store can
 * vouch for it.
 */
#include "framework/core/ConfigTools.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/PreferenceStore.h"
#include "framework/core/Application.h"
#include "framework/core/CryptographyUtility.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/Log.h"

#ifndef TALVANE_CONFIG_EXPECTED_HASH
#define TALVANE_CONFIG_EXPECTED_HASH ""
#endif

namespace Talvane {

namespace fs = std::filesystem;

namespace {

// The mutex is recursive because LoadConfig holds it while calling LoadConfigText,
// ShippedDocumentPath and ExpectedHash, which lock it again. The preference store is a borrowed
// pointer: it must outlive its use here or be replaced through SetPreferenceStore.
struct State {
  std::recursive_mutex mutex;
  std::shared_ptr<Config> cached;
  bool hashValid = false;
  std::optional<std::string> shippedPath;
  std::optional<std::string> expectedHash = ConfigTools::BuildExpectedHash();
  rampline::engine::PreferenceStore* preferences = nullptr;
};

State& TheState() {
  static State state;
  return state;
}

// Binary mode keeps the bytes unchanged for hashing. A file that cannot be opened gives none,
// while an empty file gives an empty string, so callers test for both.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path PersistentFile(std::string_view name) {
  return fs::path(Utility::Application::PersistentDataPath()) / std::string(name);
}

// A patch that belongs to another document, or that cannot be read, is thrown away
// with its counter patch and its preferences.
void DeleteStoredPatch() {
  State& state = TheState();
  if (state.preferences != nullptr) {
    state.preferences->SetString(ConfigTools::kPatchedHashPref, "");
    state.preferences->SetString(ConfigTools::kLastPatchIdPref, "");
    state.preferences->Save();
  }
  // The error code overload keeps remove from throwing; a file that is already absent is no error.
  std::error_code error;
  fs::remove(PersistentFile(ConfigTools::kPatchFileName), error);
  fs::remove(PersistentFile(ConfigTools::kCounterPatchFileName), error);
}

}  // namespace

void ConfigTools::SetShippedDocumentPath(std::string path) {
  std::lock_guard lock(TheState().mutex);
  TheState().shippedPath = std::move(path);
}

std::string ConfigTools::ShippedDocumentPath() {
  std::lock_guard lock(TheState().mutex);
  // A path that was set wins over the default below the streaming assets directory.
  if (TheState().shippedPath) return *TheState().shippedPath;
  return (fs::path(Utility::Application::StreamingAssetsPath()) / "config" / "talvane-config.json")
      .string();
}

std::optional<std::string> ConfigTools::BuildExpectedHash() {
  std::string_view hash = TALVANE_CONFIG_EXPECTED_HASH;
  if (hash.empty()) return std::nullopt;
  return std::string(hash);
}

void ConfigTools::SetExpectedHash(std::optional<std::string> hash) {
  std::lock_guard lock(TheState().mutex);
  TheState().expectedHash = std::move(hash);
}

std::optional<std::string> ConfigTools::ExpectedHash() {
  std::lock_guard lock(TheState().mutex);
  return TheState().expectedHash;
}

rampline::engine::PreferenceStore* ConfigTools::PreferenceStore() {
  std::lock_guard lock(TheState().mutex);
  return TheState().preferences;
}

void ConfigTools::SetPreferenceStore(rampline::engine::PreferenceStore* store) {
  std::lock_guard lock(TheState().mutex);
  TheState().preferences = store;
}

// Makes the next LoadConfig read the files again. Holders of the old Config keep it alive, and the
// path, expected hash and store settings stay.
void ConfigTools::Reset() {
  std::lock_guard lock(TheState().mutex);
  TheState().cached.reset();
  TheState().hashValid = false;
}

bool ConfigTools::ValidateHash(std::string_view configText) {
  auto expected = ExpectedHash();
  // With no expected hash the answer is false, whatever the text.
  return expected && Utility::CryptographyUtility::MD5(configText) == *expected;
}

bool ConfigTools::IsHashValid() {
  std::lock_guard lock(TheState().mutex);
  return TheState().hashValid;
}

std::optional<std::string> ConfigTools::LoadConfigText(bool checkStreamingAssets) {
  if (checkStreamingAssets) {
    fs::path replacement =
        fs::path(Utility::Application::StreamingAssetsPath()) / "Core" / "config.json";
    std::error_code error;
    if (!Utility::Application::StreamingAssetsPath().empty() && fs::exists(replacement, error)) {
      // A replacement document is returned as it is and leaves the hash result from an earlier
      // load untouched. If it cannot be read, the shipped document is tried.
      if (auto text = ReadWholeFile(replacement)) return text;
    }
  }
  std::optional<std::string> text = ReadWholeFile(ShippedDocumentPath());
  if (!text || text->empty()) {
    Log::Warning("Local config not found");
    return std::nullopt;
  }
  // A mismatch is only recorded for IsHashValid; the text is returned either way.
  bool valid = ValidateHash(*text);
  std::lock_guard lock(TheState().mutex);
  TheState().hashValid = valid;
  return text;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(bool forceReload) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  if (state.cached && !forceReload) return state.cached;
  // The optional argument selects the other overload. If parsing throws, the assignment never
  // happens and the previous cached Config remains.
  state.cached = LoadConfig(LoadConfigText(false));
  return state.cached;
}

std::shared_ptr<Config> ConfigTools::LoadConfig(const std::optional<std::string>& configText) {
  // Without text the result is an empty Config, and the stored patch is neither applied nor
  // deleted.
  if (!configText || configText->empty()) return std::make_shared<Config>();
  std::shared_ptr<PropertyTree> tree;
  try {
    tree = Serialization::Json::GetPropertyTreeFromJson(*configText);
  } catch (const Serialization::InvalidJsonFormatException&) {
    Log::Error("Corrupted config file. Check config.json.");
    throw;
  }
  auto config = std::make_shared<Config>(tree);

  std::error_code error;
  fs::path patchPath = PersistentFile(kPatchFileName);
  // An empty data path would make the patch path relative to the working directory, so it is ruled
  // out first.
  if (Utility::Application::PersistentDataPath().empty() || !fs::exists(patchPath, error)) {
    return config;
  }
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  std::optional<std::string> expected = state.expectedHash;
  // The patch counts only if the hash saved with it equals the expected hash. If the saved hash is
  // "A" and a new build expects "B", the patch is deleted and the document is used alone.
  bool sameDocument = expected && state.preferences != nullptr &&
                      state.preferences->GetString(kPatchedHashPref) == *expected;
  if (!sameDocument) {
    DeleteStoredPatch();
    return config;
  }
  std::optional<std::string> patchText = ReadWholeFile(patchPath);
  // An empty or unopenable patch is skipped but stays on disk.
  if (!patchText || patchText->empty()) return config;
  std::shared_ptr<PropertyTree> patch;
  try {
    patch = Serialization::Json::GetPropertyTreeFromJson(*patchText);
  } catch (const Serialization::InvalidJsonFormatException& failure) {
    // A patch that cannot be read would fail every start; the shipped document serves.
    Log::ErrorFormat("Corrupted config patch {0} deleted, using the shipped config. {1}",
                     patchPath.string(), failure.what());
    DeleteStoredPatch();
    return config;
  }
  // This Config has handed out no nodes yet, so the update only merges the tree; nodes read later
  // see the patched values.
  config->Update(*patch);
  return config;
}

}  // namespace Talvane
