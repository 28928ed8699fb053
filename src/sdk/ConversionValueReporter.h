#pragma once
// Turns the lifetime advert revenue into an attribution conversion value. The other
// mobile platform's attribution needs one; on this platform the reporter is disabled
// (its enabled flag is false), so it takes the revenue and reports nothing. The start-up
// picks the mid-core variant when the local configuration asks for it.
#include <memory>
#include <string>

namespace rampline::sdk {

class ConversionValueReporter {
 public:
  virtual ~ConversionValueReporter() = default;
  // The variant "TOVIK_MidCore" names: mid-core for "TRUE" in any case, else standard.
  static std::unique_ptr<ConversionValueReporter> Create(const std::string& midCoreSetting);

  bool enabled() const { return enabled_; }
  virtual const char* Variant() const = 0;
  // Takes the new lifetime revenue; answers whether a conversion value was reported.
  bool ReportLifetimeRevenue(double lifetimeRevenue);
  double lastRevenue() const { return lastRevenue_; }

 private:
  bool enabled_ = false;
  double lastRevenue_ = 0.0;
};

class StandardConversionValueReporter final : public ConversionValueReporter {
 public:
  const char* Variant() const override { return "standard"; }
};

class MidCoreConversionValueReporter final : public ConversionValueReporter {
 public:
  const char* Variant() const override { return "mid-core"; }
};

}  // namespace rampline::sdk
