#pragma once
// The type registry: dotted full type names (and the former names a class was known
// by) map to the class's record and factories, so configuration documents can name
// the classes to create. Service classes carry their start-up declarations here.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/core/TypeName.h"

namespace Talvane {

// What a service class or contract declares about its start-up.
struct ServiceDeclarations {
  // On a contract: the "servicesFacade/servicesConfig" key naming the implementing
  // class, and the class used when the document names none.
  std::string typeKey;
  std::string defaultType;
  std::vector<std::string> requiredServices;         // must exist and start first
  std::vector<std::string> initializeAfterServices;  // start first when they exist
  bool failCoreInitializationOnServiceInitializationFail = false;
};

class TypeInfo {
 public:
  const std::string& FullName() const { return fullName_; }
  const std::vector<std::string>& FormerNames() const { return formerNames_; }
  bool IsAbstract() const { return !creators_.count(fullName_); }
  // This type is, or derives from, the named one.
  bool IsA(std::string_view fullName) const;
  bool IsA(const TypeInfo& other) const { return IsA(other.FullName()); }
  const ServiceDeclarations& Declarations() const { return declarations_; }
  ServiceDeclarations& MutableDeclarations() { return declarations_; }

  // A new instance seen as `Base` (registered as one of the type's bases); null when
  // the type is abstract or does not derive from Base.
  template <class Base>
  std::shared_ptr<Base> CreateAs() const {
    auto it = creators_.find(TypeName<Base>());
    if (it == creators_.end()) return nullptr;
    return std::static_pointer_cast<Base>(it->second());
  }

 private:
  friend class ReflectionUtility;
  std::string fullName_;
  std::vector<std::string> formerNames_;
  std::vector<std::string> bases_;  // full names, the type's own included
  // base full name -> factory answering a pointer already converted to that base
  std::unordered_map<std::string, std::function<std::shared_ptr<void>()>> creators_;
  ServiceDeclarations declarations_;
};

class ReflectionUtility {
 public:
  // Registers T (default-constructible unless abstract) as deriving from Bases.
  // Registering a name again updates its record.
  template <class T, class... Bases>
  static TypeInfo& Register(std::vector<std::string> formerNames = {}) {
    std::lock_guard lock(Mutex());
    TypeInfo& info = Record(TypeName<T>());
    for (auto& name : formerNames) AddFormerName(info, std::move(name));
    AddBase(info, TypeName<T>());
    (AddBase(info, TypeName<Bases>()), ...);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.creators_[TypeName<T>()] = [] { return std::shared_ptr<void>(std::make_shared<T>()); };
      (AddCreator<T, Bases>(info), ...);
    }
    return info;
  }

  // A full type name, or a former name recorded for a class; null when unknown.
  static const TypeInfo* GetTypeIncludingFormerNames(std::string_view name);
  template <class T>
  static const TypeInfo* GetType() {
    return GetTypeIncludingFormerNames(TypeName<T>());
  }
  // Every registered type, abstract ones included, in registration order.
  static std::vector<const TypeInfo*> GetAllTypes();
  // Every registered concrete type deriving from `base`, in registration order.
  static std::vector<const TypeInfo*> GetInheritingTypes(std::string_view base);
  template <class Base>
  static std::shared_ptr<Base> CreateInstance(const TypeInfo& type) {
    return type.CreateAs<Base>();
  }

 private:
  template <class T, class Base>
  static void AddCreator(TypeInfo& info) {
    static_assert(std::is_base_of_v<Base, T>);
    info.creators_[TypeName<Base>()] = [] {
      return std::shared_ptr<void>(std::static_pointer_cast<Base>(std::make_shared<T>()));
    };
  }
  static std::recursive_mutex& Mutex();
  static TypeInfo& Record(const std::string& fullName);
  static void AddFormerName(TypeInfo& info, std::string name);
  static void AddBase(TypeInfo& info, const std::string& base);
};

}  // namespace Talvane
