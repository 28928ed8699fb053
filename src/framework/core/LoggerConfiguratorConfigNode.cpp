/*
 * Supplies the filtered logger with the output type and category rules held in the configuration
 * node. Categories merges the three rule sources into a cached list, which ReadFrom discards, and
 * Validate updates a former output name before the base validation runs.
 */
#include "framework/core/LoggerConfiguratorConfigNode.h"

#include "framework/core/ReflectionUtility.h"

namespace Talvane::LoggerConfigurator {

const TypeInfo* BuildFilterSettings::OutputProviderType() const {
  return ReflectionUtility::GetTypeIncludingFormerNames(outputType);
}

void BuildFilterSettings::SetOutputProviderType(const TypeInfo& type) {
  outputType = type.FullName();
}

// The order sets precedence, because the logger keeps the first of several rules for one category:
// predefined beats custom, and custom beats grouped. The returned pointer refers to the cache, so
// do not keep it across ReadFrom.
const std::vector<CategoryConfig>* LoggerConfiguratorConfigNode::Categories() {
  if (!allCategories_) {
    std::vector<CategoryConfig> all;
    for (const auto& rule : predefinedCategories.categories) all.push_back(rule);
    for (const auto& rule : customCategories) all.push_back(rule);
    for (const auto& group : groupedCategories) {
      for (const auto& rule : group.categories) all.push_back(rule);
    }
    allCategories_ = std::move(all);
  }
  return &*allCategories_;
}

// A patch changes the rules, so the merged list is built again on the next read.
void LoggerConfiguratorConfigNode::ReadFrom(const PropertyTree& tree) {
  JsonConfigNode<LoggerConfiguratorConfigNode>::ReadFrom(tree);
  allCategories_.reset();
}

void LoggerConfiguratorConfigNode::Validate() {
  for (BuildFilterSettings* settings :
       {&releaseBuildFilterSettings, &devBuildFilterSettings, &editorFilterSettings}) {
    if (settings->outputType == kFormerEngineOutputName) {
      settings->outputType = std::string(BuildFilterSettings::kDefaultOutputType);
    }
  }
  JsonConfigNode<LoggerConfiguratorConfigNode>::Validate();
}

}  // namespace Talvane::LoggerConfigurator
