#pragma once
// The "logger" configuration node: which output the device build writes to, which
// severities pass, and the category rules (predefined, custom and grouped), turned
// into one output configuration of the filtered logger.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/CategoryConfig.h"
#include "framework/core/ConfigNode.h"
#include "framework/core/LogSelection.h"
#include "framework/core/LoggerOutputConfig.h"

namespace Talvane::FilteredLogger {

inline auto CategoryConfigFields() {
  using Serialization::Field;
  return std::make_tuple(Field("category", &CategoryConfig::category),
                         Field("logTypeFilter", &CategoryConfig::logTypeFilter),
                         Field("minimumPriority", &CategoryConfig::minimumPriority),
                         Field("readOnlyCategory", &CategoryConfig::readOnlyCategory));
}

}  // namespace Talvane::FilteredLogger

namespace Talvane::LoggerConfigurator {

using FilteredLogger::CategoryConfig;
using FilteredLogger::Severity;

// A category rule as the document stores it.
struct StoredCategoryConfig : CategoryConfig {
  static auto JsonFields() { return FilteredLogger::CategoryConfigFields(); }
};

struct BuildFilterSettings {
  static constexpr std::string_view kDefaultOutputType =
      "Talvane.FilteredLogger.Output.EngineOutput";

  BuildFilterSettings() = default;
  explicit BuildFilterSettings(Severity customFilter) : typeFilter(customFilter) {}

  std::string outputType{kDefaultOutputType};
  Severity typeFilter = FilteredLogger::kAcceptAllMask;
  bool autogenerateCategories = true;

  // The output class, found by its current or a former name; null when unknown.
  const TypeInfo* OutputProviderType() const;
  void SetOutputProviderType(const TypeInfo& type);

  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(
        Field("outputType", &BuildFilterSettings::outputType),
        Field("typeFilter", &BuildFilterSettings::typeFilter),
        Field("autogenerateCategories", &BuildFilterSettings::autogenerateCategories));
  }
};

struct CategoryGroup {
  CategoryGroup() = default;
  explicit CategoryGroup(std::string groupName)
      : disableNameChanges(true), name(std::move(groupName)) {}
  CategoryGroup(std::string groupName, bool lockCategories)
      : disableNameChanges(true),
        disableCategoriesChanges(lockCategories),
        name(std::move(groupName)) {}

  bool disableNameChanges = false;
  bool disableCategoriesChanges = false;
  std::string name = "New Group";
  std::vector<StoredCategoryConfig> categories;

  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(
        Field("disableNameChanges", &CategoryGroup::disableNameChanges),
        Field("disableCategoriesChanges", &CategoryGroup::disableCategoriesChanges),
        Field("name", &CategoryGroup::name), Field("categories", &CategoryGroup::categories));
  }
};

class LoggerConfiguratorConfigNode : public JsonConfigNode<LoggerConfiguratorConfigNode>,
                                     public FilteredLogger::ILoggerOutputConfig {
 public:
  static constexpr std::string_view ConfigKey = "logger";
  static constexpr std::string_view DefaultNodeFileName = "Logger Config Node";
  static constexpr std::string_view kFormerEngineOutputName = "FilteredLogger.Output.EngineOutput";

  BuildFilterSettings releaseBuildFilterSettings{static_cast<Severity>(6)};
  BuildFilterSettings devBuildFilterSettings;
  BuildFilterSettings editorFilterSettings;
  CategoryGroup predefinedCategories{"Predefined Categories", true};
  std::vector<StoredCategoryConfig> customCategories;
  std::vector<CategoryGroup> groupedCategories;

  // The device build always reads the release settings.
  const BuildFilterSettings& CurrentBuildFilterSettings() const {
    return releaseBuildFilterSettings;
  }

  // Predefined, then custom, then each group's rules; built on first read and again
  // after the node is updated in place. A command-line selection's rules come first.
  const std::vector<CategoryConfig>* Categories() override;
  Severity TypeFilter() const override;
  const TypeInfo* OutputProviderType() const override {
    return CurrentBuildFilterSettings().OutputProviderType();
  }
  bool DisableBuiltInOutput() const override { return true; }
  bool SupportsGoogleSheets() const override { return false; }

  void ReadFrom(const PropertyTree& tree) override;
  // Replaces the former output name in every build's settings.
  void Validate() override;

  // The severities and rules chosen on the command line, which every node's output takes
  // over its stored settings. Set before the first log call; an empty selection keeps the
  // stored settings.
  static void SetCommandLineSelection(FilteredLogger::LogSelection selection);

  static auto JsonFields() {
    using Serialization::Field;
    using N = LoggerConfiguratorConfigNode;
    return std::make_tuple(Field("releaseBuildFilterSettings", &N::releaseBuildFilterSettings),
                           Field("devBuildFilterSettings", &N::devBuildFilterSettings),
                           Field("editorFilterSettings", &N::editorFilterSettings),
                           Field("predefinedCategories", &N::predefinedCategories),
                           Field("customCategories", &N::customCategories),
                           Field("groupedCategories", &N::groupedCategories));
  }

 private:
  std::optional<std::vector<CategoryConfig>> allCategories_;
};

// The same node under the name the output configuration is known by.
using LoggerOutputConfig = LoggerConfiguratorConfigNode;

}  // namespace Talvane::LoggerConfigurator
