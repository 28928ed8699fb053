#pragma once
// The loaded framework configuration: the document's property tree and the typed nodes
// read from it. Nodes are cached while someone holds them, so repeated reads give the
// same object and a patch can update it in place.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/PropertyTree.h"
#include "framework/core/TypeName.h"

namespace Talvane {

class Config {
 public:
  Config() : tree_(std::make_shared<PropertyTree>()) {}
  explicit Config(std::shared_ptr<PropertyTree> tree)
      : tree_(tree ? std::move(tree) : std::make_shared<PropertyTree>()) {}

  const std::shared_ptr<PropertyTree>& Tree() const { return tree_; }

  // The node of type T under `key` (a "/" path); never null. Missing or unreadable
  // data gives a node with the constructor defaults and a log line.
  template <class T>
  std::shared_ptr<T> GetDeserializedPropertyTree(std::string_view key);
  template <class T>
  requires requires { T::ConfigKey; }
  std::shared_ptr<T> GetNode() { return GetDeserializedPropertyTree<T>(T::ConfigKey); }

  // Merges the patch into the document, then updates in place every cached node whose
  // key the patch touched and raises its UpdatedExternally.
  void Update(const PropertyTree& patch);

 private:
  struct CachedNode {
    std::string key;
    std::type_index type;
    std::weak_ptr<void> object;
    std::function<void(const PropertyTree&)> readInPlace;  // also validates and notifies
  };

  // Answers false (after the error line) when the reader failed part way.
  template <class T>
  static bool Read(T& node, const PropertyTree& tree, std::string_view key);

  std::shared_ptr<PropertyTree> tree_;
  std::vector<CachedNode> cache_;
};

template <class T>
bool Config::Read(T& node, const PropertyTree& tree, std::string_view key) {
  bool read = true;
  try {
    // The reader reports its own failure before the node's read reports the key.
    try {
      if constexpr (std::is_base_of_v<ConfigNode, T>) {
        node.ReadFrom(tree);
      } else {
        Serialization::FromJsonValue(Serialization::FromPropertyTree(tree), node);
      }
    } catch (const std::exception& failure) {
      Log::ErrorFormat("Json deserialization exception.\n{0}", DescribeException(failure));
      throw;
    }
  } catch (const std::exception& failure) {
    Log::ErrorFormat(
        "Error while deserializing config for key {0}:\n{1}\n{2}\n{3}. Defaulting values", key,
        FilteredLogger::RuntimeTypeName(failure), failure.what(), StackTraceOf(failure));
    read = false;
  }
  if constexpr (std::is_base_of_v<ConfigNode, T>) node.Validate();
  return read;
}

template <class T>
std::shared_ptr<T> Config::GetDeserializedPropertyTree(std::string_view key) {
  std::type_index type(typeid(T));
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (it->object.expired()) {
      it = cache_.erase(it);
      continue;
    }
    if (it->key == key && it->type == type) {
      // Every read of a node the document lacks says so, the cached defaults included.
      if (!tree_->GetPropertyTree(key)) {
        Log::InfoFormat("Could not find property tree data under {0}. Defaulting values!", key);
      }
      return std::static_pointer_cast<T>(it->object.lock());
    }
    ++it;
  }
  auto node = std::make_shared<T>();
  std::shared_ptr<PropertyTree> subtree = tree_->GetPropertyTree(key);
  if (subtree) {
    if (!Read(*node, *subtree, key)) {
      node = std::make_shared<T>();  // a half-read node would mix stored and default values
      if constexpr (std::is_base_of_v<ConfigNode, T>) node->Validate();
    }
  } else {
    Log::InfoFormat("Could not find property tree data under {0}. Defaulting values!", key);
    if constexpr (std::is_base_of_v<ConfigNode, T>) node->Validate();
  }
  std::weak_ptr<T> weak = node;
  std::string keyText(key);
  cache_.push_back(
      {keyText, type, std::weak_ptr<void>(node), [weak, keyText](const PropertyTree& tree) {
         auto alive = weak.lock();
         if (!alive) return;
         Read(*alive, tree, keyText);
         if constexpr (std::is_base_of_v<ConfigNode, T>) {
           if (alive->WantsExternalUpdates()) alive->UpdatedExternally();
         }
       }});
  return node;
}

}  // namespace Talvane
