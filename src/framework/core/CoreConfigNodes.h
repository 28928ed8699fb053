#pragma once
// The facade's own configuration nodes: which class serves each contract and how the
// start-up treats failures ("servicesFacade"), and the exception switch ("diagnostics").
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/ConfigNode.h"

namespace Talvane {

struct ServicesFacadeConfigNode : JsonConfigNode<ServicesFacadeConfigNode> {
  static constexpr std::string_view ConfigKey = "servicesFacade";

  bool initializeCoreAutomatically = true;
  std::string remoteConfigHandlerTypeName;  // empty: none
  bool waitForRemoteConfig = false;
  std::map<std::string, std::string> servicesConfig;  // contract path key -> class name
  std::vector<std::string> ignoredInitializationFailureTypes;

  static auto JsonFields() {
    using Serialization::Field;
    using N = ServicesFacadeConfigNode;
    return std::make_tuple(
        Field("initializeCoreAutomatically", &N::initializeCoreAutomatically),
        Field("remoteConfigHandlerTypeName", &N::remoteConfigHandlerTypeName),
        Field("waitForRemoteConfig", &N::waitForRemoteConfig),
        Field("servicesConfig", &N::servicesConfig),
        Field("ignoredInitializationFailureTypes", &N::ignoredInitializationFailureTypes));
  }
};

struct DiagnosticsConfig : JsonConfigNode<DiagnosticsConfig> {
  static constexpr std::string_view ConfigKey = "diagnostics";

  bool throwExceptions = true;

  static auto JsonFields() {
    return std::make_tuple(
        Serialization::Field("throwExceptions", &DiagnosticsConfig::throwExceptions));
  }
};

}  // namespace Talvane
