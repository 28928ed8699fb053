// Any byte string as a configuration document and a patch (split at the first NUL byte):
// reading the document, every node the framework reads from it, and merging the patch must
// end in a result or a refusal, never in a crash or a read of freed memory.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "framework/core/Config.h"
#include "framework/core/CoreConfigNodes.h"
#include "framework/core/Exceptions.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"
#include "framework/localization/LocalizationConfigNode.h"

namespace {

std::shared_ptr<Talvane::PropertyTree> TreeOf(std::string_view text) {
  try {
    return Talvane::Serialization::Json::GetPropertyTreeFromJson(text);
  } catch (const std::exception&) {
    return nullptr;  // refused: not JSON, or a key the tree does not take
  }
}

void ReadNodes(Talvane::Config& config) {
  (void)config.GetNode<Talvane::LoggerConfigurator::LoggerConfiguratorConfigNode>();
  (void)config.GetNode<Talvane::ServicesFacadeConfigNode>();
  (void)config.GetNode<Talvane::DiagnosticsConfig>();
  (void)config.GetNode<Talvane::Localization::LocalizationConfigNode>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view documentText = input.substr(0, split);
  const std::string_view patchText =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  // Both policies: a refusal may be raised to the caller or only logged.
  for (bool raise : {false, true}) {
    Talvane::Exceptions::SetThrowExceptions(raise);
    auto document = TreeOf(documentText);
    if (!document) continue;
    Talvane::Config config(document);
    ReadNodes(config);
    if (auto patch = TreeOf(patchText)) {
      config.Update(*patch);
      ReadNodes(config);
    }
  }
  Talvane::Exceptions::SetThrowExceptions(false);
  return 0;
}
