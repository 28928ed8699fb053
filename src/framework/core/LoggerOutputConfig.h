#pragma once
// What an output configuration source provides to the logger: the output class to
// create, a severity mask and category rules. DefaultOutputConfig sends everything
// to the engine's log.
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/core/CategoryConfig.h"
#include "framework/core/Severity.h"

namespace Talvane {
class TypeInfo;
}

namespace Talvane::FilteredLogger {

class ILoggerOutputConfig {
 public:
  virtual ~ILoggerOutputConfig() = default;
  // The category rules; null when the source has none.
  virtual const std::vector<CategoryConfig>* Categories() = 0;
  virtual Severity TypeFilter() const = 0;
  // The output class (an ILoggerOutput in the type registry); null writes nowhere.
  virtual const TypeInfo* OutputProviderType() const = 0;
  virtual bool DisableBuiltInOutput() const = 0;
};

class DefaultOutputConfig : public ILoggerOutputConfig {
 public:
  DefaultOutputConfig();
  const std::vector<CategoryConfig>* Categories() override { return nullptr; }
  Severity TypeFilter() const override { return kAcceptAllMask; }
  const TypeInfo* OutputProviderType() const override { return outputProviderType_; }
  void SetOutputProviderType(const TypeInfo* type) { outputProviderType_ = type; }
  bool DisableBuiltInOutput() const override { return false; }

 private:
  const TypeInfo* outputProviderType_;
};

// The dotted full name of an object's run-time class.
std::string RuntimeTypeName(const void* object, const std::type_info& type);
template <class T>
std::string RuntimeTypeName(const T& object) {
  return RuntimeTypeName(&object, typeid(object));
}

}  // namespace Talvane::FilteredLogger
