#include "framework/core/Exceptions.h"

#include <algorithm>
#include <cctype>

#include "engine/EngineLog.h"
#include "framework/core/PropertyTree.h"

namespace Talvane {

Event<const std::exception&> Exceptions::WouldThrow;

namespace {

bool IsTrue(std::string value) {
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value == "true";
}

// The property the policy follows; kept so a second Initialize can let go of the first.
struct Binding {
  std::shared_ptr<PropertyTree::StringProperty> property;
  int token = 0;
};
Binding& CurrentBinding() {
  static Binding binding;
  return binding;
}

}  // namespace

void Exceptions::Initialize(const std::shared_ptr<PropertyTree>& diagnosticsTree) {
  Binding& binding = CurrentBinding();
  if (binding.property) binding.property->ValueChanged.Unsubscribe(binding.token);
  binding = {};
  std::shared_ptr<PropertyTree::StringProperty> property;
  if (diagnosticsTree) property = diagnosticsTree->GetProperty("throwExceptions");
  if (!property) {
    throwExceptions_.store(true);
    return;
  }
  throwExceptions_.store(IsTrue(property->Value()));
  binding.property = property;
  binding.token = property->ValueChanged.Subscribe(
      [](const std::string& value) { throwExceptions_.store(IsTrue(value)); });
}

void Exceptions::Report(const std::exception& exception) {
  WouldThrow(exception);
  rampline::engine::EngineLog::Error(std::string("Exception has not been thrown! ") +
                                     exception.what());
}

}  // namespace Talvane
