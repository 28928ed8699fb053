/*
 * Stores component types and looks them up by name or by C++ type under one mutex. Each entry sits
 * behind a unique_ptr, so the pointers that Find hands out stay valid while the maps grow.
 */
#include "engine/ComponentRegistry.h"

namespace rampline::engine {

const FieldInfo* ComponentType::FindField(std::string_view field) const {
  for (const auto& f : fields) {
    if (f.name == field) return &f;
  }
  return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view method) const {
  for (const auto& m : methods) {
    if (m.name == method) return &m;
  }
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Global() {
  static ComponentRegistry registry;
  return registry;
}

// Finds or makes the entry for a name. Registering a name again reuses the same object, so
// pointers already held see the new data.
ComponentType& ComponentRegistry::Entry(std::string name, std::type_index type) {
  std::lock_guard lock(mutex_);
  auto it = byName_.find(name);
  if (it == byName_.end()) {
    auto entry = std::make_unique<ComponentType>();
    entry->name = name;
    it = byName_.emplace(name, std::move(entry)).first;
  }
  it->second->type = type;
  // If one C++ type is registered under two names, lookup by type gives the later one.
  byType_[type] = it->second.get();
  return *it->second;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, entry] : byName_) names.push_back(name);
  return names;
}

}  // namespace rampline::engine
