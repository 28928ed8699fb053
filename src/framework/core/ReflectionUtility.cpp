/*
 * Keeps one record per registered type, found by its full name or a former one. Register fills a
 * record through Record, AddFormerName and AddBase, which take no lock themselves and rely on the
 * one Register holds. The queries lock too, but the pointers they hand out are used after the lock
 * is released.
 */
#include "framework/core/ReflectionUtility.h"

#include <algorithm>
#include <deque>

namespace Talvane {

namespace {

struct Registry {
  std::deque<TypeInfo> types;                         // stable addresses, registration order
  std::unordered_map<std::string, TypeInfo*> byName;  // full and former names
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

// Bases are not followed upwards: only names given to Register count, so a grandparent must be
// listed there as well.
bool TypeInfo::IsA(std::string_view fullName) const {
  return std::find(bases_.begin(), bases_.end(), fullName) != bases_.end();
}

std::recursive_mutex& ReflectionUtility::Mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

TypeInfo& ReflectionUtility::Record(const std::string& fullName) {
  Registry& registry = TheRegistry();
  auto it = registry.byName.find(fullName);
  // A hit may be another type's former name. If B was registered with former name "A", registering
  // A makes a new record and points "A" at it.
  if (it != registry.byName.end() && it->second->fullName_ == fullName) return *it->second;
  TypeInfo& info = registry.types.emplace_back();
  info.fullName_ = fullName;
  registry.byName[fullName] = &info;
  return info;
}

void ReflectionUtility::AddFormerName(TypeInfo& info, std::string name) {
  if (std::find(info.formerNames_.begin(), info.formerNames_.end(), name) ==
      info.formerNames_.end()) {
    info.formerNames_.push_back(name);
  }
  // A current name always wins over someone's former name.
  auto& byName = TheRegistry().byName;
  // Between two types claiming one former name, the first registered keeps it.
  if (!byName.count(name)) byName[name] = &info;
}

void ReflectionUtility::AddBase(TypeInfo& info, const std::string& base) {
  if (!info.IsA(base)) info.bases_.push_back(base);
}

const TypeInfo* ReflectionUtility::GetTypeIncludingFormerNames(std::string_view name) {
  std::lock_guard lock(Mutex());
  auto& byName = TheRegistry().byName;
  auto it = byName.find(std::string(name));
  return it == byName.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> ReflectionUtility::GetAllTypes() {
  std::lock_guard lock(Mutex());
  std::vector<const TypeInfo*> result;
  for (const TypeInfo& info : TheRegistry().types) result.push_back(&info);
  return result;
}

std::vector<const TypeInfo*> ReflectionUtility::GetInheritingTypes(std::string_view base) {
  std::lock_guard lock(Mutex());
  std::vector<const TypeInfo*> result;
  for (const TypeInfo& info : TheRegistry().types) {
    // A type lists itself among its bases, so the base has to be left out by name.
    if (info.FullName() != base && info.IsA(base) && !info.IsAbstract()) result.push_back(&info);
  }
  return result;
}

}  // namespace Talvane
