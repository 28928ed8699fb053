#pragma once
// Loads the framework's configuration document once per process: the shipped text
// (or a replacement in the streaming-assets directory), checked against the hash the
// build recorded, then patched by "lastPatch.json" in the persistent data directory
// while the preference "Core_PatchedConfigHash" still names this document.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Config.h"

namespace rampline::engine {
class PreferenceStore;
}

namespace Talvane {

class ConfigTools {
 public:
  static constexpr std::string_view kPatchFileName = "lastPatch.json";
  static constexpr std::string_view kCounterPatchFileName = "lastCounterPatch.json";
  static constexpr std::string_view kPatchedHashPref = "Core_PatchedConfigHash";
  static constexpr std::string_view kLastPatchIdPref = "Core_LastPatchId";

  // The cached configuration, loaded on first use or when `forceReload` is set.
  static std::shared_ptr<Config> LoadConfig(bool forceReload = false);
  // Parses the text (none gives an empty configuration) and applies a valid stored
  // patch. A document that is not JSON logs an error and raises InvalidJsonFormatException.
  static std::shared_ptr<Config> LoadConfig(const std::optional<std::string>& configText);
  static std::optional<std::string> LoadConfigText(bool checkStreamingAssets = false);
  static bool ValidateHash(std::string_view configText);
  static bool IsHashValid();

  // Where the shipped document lives (default: <streaming assets>/config/talvane-config.json).
  static void SetShippedDocumentPath(std::string path);
  static std::string ShippedDocumentPath();
  // The build records the shipped document's MD5; none compares unequal.
  static void SetExpectedHash(std::optional<std::string> hash);
  static std::optional<std::string> ExpectedHash();
  // The hash recorded for the shipped document when this program was built.
  static std::optional<std::string> BuildExpectedHash();
  // The store holding the patch preferences; not owned, must outlive its use.
  static void SetPreferenceStore(rampline::engine::PreferenceStore* store);
  // The store the framework was started on; null before (tools, some tests).
  static rampline::engine::PreferenceStore* PreferenceStore();
  // Forgets the cached configuration (tests, a new data directory).
  static void Reset();
};

}  // namespace Talvane
