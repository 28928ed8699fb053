#pragma once
// The "CoreAssets" configuration node: the asset server, the transfer time-out, how long
// unused temporary files stay, and the configured resources with their variants. A remote
// patch can change it, so every identifier and path in it is outside input.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/ConfigNode.h"

namespace Talvane::Assets {

struct AssetsServerConfig {
  std::string url;  // base address of the asset server

  static auto JsonFields() {
    return std::make_tuple(Serialization::Field("url", &AssetsServerConfig::url));
  }
};

struct AssetsResourceVariant {
  std::string identifier;    // may be empty
  std::string resourceName;  // name of a bundle that may already be loaded
  std::uint32_t requiredVersion = 1;
  std::string serverRelativePath;
  AssetsServerConfig customServerConfig;  // used instead of the node's when its url is set
  std::string streamingAssetsPath;        // a copy shipped with the application
  std::uint32_t versionInStreamingAssets = 1;

  static auto JsonFields() {
    using Serialization::Field;
    using V = AssetsResourceVariant;
    return std::make_tuple(Field("identifier", &V::identifier),
                           Field("resourceName", &V::resourceName),
                           Field("requiredVersion", &V::requiredVersion),
                           Field("serverRelativePath", &V::serverRelativePath),
                           Field("customServerConfig", &V::customServerConfig),
                           Field("streamingAssetsPath", &V::streamingAssetsPath),
                           Field("versionInStreamingAssets", &V::versionInStreamingAssets));
  }
};

struct AssetsResource {
  std::string identifier;
  AssetsResourceVariant defaultVariant;
  std::vector<AssetsResourceVariant> variants;

  bool HasVariants() const { return !variants.empty(); }
  // The variants, or just the default one when there are none.
  std::vector<const AssetsResourceVariant*> GetVariants() const;

  static auto JsonFields() {
    using Serialization::Field;
    using R = AssetsResource;
    return std::make_tuple(Field("identifier", &R::identifier),
                           Field("defaultVariant", &R::defaultVariant),
                           Field("variants", &R::variants));
  }
};

class AssetsConfigNode : public JsonConfigNode<AssetsConfigNode> {
 public:
  static constexpr std::string_view ConfigKey = "CoreAssets";
  static constexpr std::string_view DefaultNodeFileName = "Assets Config Node";

  int timeout = 60000;                  // transfer time-out, milliseconds
  int temporaryResourcesRetention = 7;  // days without access before start-up deletes a file
  // The most the temporary files may take together, in MiB: the least recently used files not
  // in use make room for a new one, and a file that would not fit even so is refused.
  int temporaryResourcesBudgetMegabytes = 256;
  AssetsServerConfig serverConfig;
  std::vector<AssetsResource> resources;

  // The retention as a time span, converted once per value.
  std::chrono::seconds temporaryResourcesRetentionTimeSpan() const;

  static auto JsonFields() {
    using Serialization::Field;
    using N = AssetsConfigNode;
    return std::make_tuple(Field("timeout", &N::timeout),
                           Field("temporaryResourcesRetention", &N::temporaryResourcesRetention),
                           Field("temporaryResourcesBudgetMegabytes",
                                 &N::temporaryResourcesBudgetMegabytes),
                           Field("serverConfig", &N::serverConfig),
                           Field("resources", &N::resources));
  }

 private:
  mutable int cachedRetentionDays_ = -1;
  mutable std::chrono::seconds cachedRetention_{0};
};

// The node's former name.
using AssetsConfig = AssetsConfigNode;

}  // namespace Talvane::Assets
