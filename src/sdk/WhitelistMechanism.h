#pragma once
// Whether any of the social network's own apps is installed (has a launch intent): a
// component on the child "WhitelistMechanism", registered as the class's instance. The
// mediation provider's user segment reads it.
#include <array>

#include "engine/Component.h"

namespace rampline::sdk {

class WhitelistMechanism : public engine::Component {
 public:
  static constexpr const char* kObjectName = "WhitelistMechanism";
  static constexpr std::array<const char*, 4> kSocialApps = {
      "com.facebook.katana", "com.facebook.lite", "com.facebook.orca", "com.facebook.mlite"};

  // Null until the SDK made it, and after its object is gone.
  static WhitelistMechanism* Instance() { return instance; }
  bool IsAnySocialAppInstalled() const;

  void OnCreate() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }

 private:
  static inline WhitelistMechanism* instance = nullptr;
};

}  // namespace rampline::sdk
