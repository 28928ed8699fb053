/*
 * Publishes the stored logger node in one process-wide slot and hands it to the logger as its
 * output configuration. Load() drops the old subscription, fills the slot, then listens to the new
 * node. When that node reports an external update, the change event is raised with the same node
 * as both new and old. The slot is read and written under its mutex, and readers get their own
 * shared pointer.
 */
#include "framework/core/LoggerConfiguratorService.h"

#include <mutex>

#include "framework/core/ConfigTools.h"
#include "framework/core/Log.h"

namespace Talvane::LoggerConfigurator {

namespace {

std::mutex& HeldMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<LoggerConfiguratorConfigNode>& Held() {
  static std::shared_ptr<LoggerConfiguratorConfigNode> node;
  return node;
}

}  // namespace

LoggerConfiguratorOutputLoader::~LoggerConfiguratorOutputLoader() { StopListening(); }

void LoggerConfiguratorOutputLoader::StopListening() {
  // If the weak reference has expired, the node took its event with it and there is nothing left
  // to unsubscribe from.
  if (auto node = listenedNode_.lock()) node->UpdatedExternally.Unsubscribe(token_);
  listenedNode_.reset();
}

std::shared_ptr<LoggerConfiguratorConfigNode> LoggerConfiguratorOutputLoader::HeldNode() {
  std::lock_guard lock(HeldMutex());
  return Held();
}

std::shared_ptr<FilteredLogger::ILoggerOutputConfig> LoggerConfiguratorOutputLoader::Load() {
  // A loader can be loaded more than once; without this step the earlier subscription would stay
  // and one update could be handled twice.
  StopListening();
  std::shared_ptr<Config> config;
  try {
    config = ConfigTools::LoadConfig();
  } catch (const std::exception&) {
    return nullptr;  // the loader has logged why; the built-in configuration stays
  }
  auto node = config->GetNode<LoggerConfiguratorConfigNode>();
  {
    std::lock_guard lock(HeldMutex());
    Held() = node;
  }
  token_ = node->UpdatedExternally.Subscribe([this] { OnConfigNodeUpdatedExternally(); });
  listenedNode_ = node;
  return node;
}

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
  auto node = HeldNode();
  return node && node->CurrentBuildFilterSettings().autogenerateCategories;
}

// The logger prepares the same node again: its rules are sorted and de-duplicated anew.
void LoggerConfiguratorOutputLoader::OnConfigNodeUpdatedExternally() {
  std::shared_ptr<FilteredLogger::ILoggerOutputConfig> node = listenedNode_.lock();
  if (node) LoggerOutputConfigChangedFrom(node, node);
}

}  // namespace Talvane::LoggerConfigurator
