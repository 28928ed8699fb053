#pragma once
// The authoring tool's filter: nothing is installed there, so every app may be shown.
#include "framework/crosspromo/IAdFilter.h"

namespace Talvane::CrossPromo {

class EditorAdFilter : public IAdFilter {
 public:
  void Initialize() override {}
  void Deinitialize() override {}
  bool CanShowAd(const AdFilterArgs&) override { return true; }
};

}  // namespace Talvane::CrossPromo
