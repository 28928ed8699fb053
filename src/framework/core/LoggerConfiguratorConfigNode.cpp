#include "framework/core/LoggerConfiguratorConfigNode.h"

#include <algorithm>

#include "framework/core/ReflectionUtility.h"

namespace Talvane::LoggerConfigurator {

namespace {

FilteredLogger::LogSelection& CommandLine() {
  static FilteredLogger::LogSelection selection;
  return selection;
}

bool Names(const std::vector<CategoryConfig>& rules, const std::string& category) {
  return std::any_of(rules.begin(), rules.end(),
                     [&](const CategoryConfig& rule) { return rule.category == category; });
}

// The namespaces every caller's categories start with.
constexpr const char* kRootCategories[] = {"Talvane", "rampline"};

}  // namespace

void LoggerConfiguratorConfigNode::SetCommandLineSelection(FilteredLogger::LogSelection selection) {
  CommandLine() = std::move(selection);
}

// A category rule may let through what the chosen level would not (info from one module),
// so the output takes every severity some rule wants; the root rules of Categories() hold
// the rest of the code to the chosen level.
Severity LoggerConfiguratorConfigNode::TypeFilter() const {
  const FilteredLogger::LogSelection& selection = CommandLine();
  Severity mask = selection.typeFilter.value_or(CurrentBuildFilterSettings().typeFilter);
  for (const CategoryConfig& rule : selection.categories) mask = mask | rule.logTypeFilter;
  return mask;
}

const TypeInfo* BuildFilterSettings::OutputProviderType() const {
  return ReflectionUtility::GetTypeIncludingFormerNames(outputType);
}

void BuildFilterSettings::SetOutputProviderType(const TypeInfo& type) {
  outputType = type.FullName();
}

const std::vector<CategoryConfig>* LoggerConfiguratorConfigNode::Categories() {
  if (!allCategories_) {
    const FilteredLogger::LogSelection& selection = CommandLine();
    std::vector<CategoryConfig> all = selection.categories;
    // A stored rule for a category the command line names gives way to it.
    auto keep = [&](const CategoryConfig& rule) {
      if (!Names(selection.categories, rule.category)) all.push_back(rule);
    };
    for (const auto& rule : predefinedCategories.categories) keep(rule);
    for (const auto& rule : customCategories) keep(rule);
    for (const auto& group : groupedCategories) {
      for (const auto& rule : group.categories) keep(rule);
    }
    // Code no rule names keeps to the chosen level, though the output lets more through.
    if (!selection.categories.empty()) {
      CategoryConfig root;
      root.logTypeFilter = selection.typeFilter.value_or(CurrentBuildFilterSettings().typeFilter);
      for (const char* name : kRootCategories) {
        root.category = name;
        if (!Names(all, root.category)) all.push_back(root);
      }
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
