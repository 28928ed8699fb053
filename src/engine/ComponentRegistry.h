/*
 * Builds, at registration, the tables that let content files create components, set their fields
 * and call their methods by name. Register makes the entry and returns a TypeBuilder, whose
 * chained calls wrap each typed member in a function taking a plain Component and JSON. The loader
 * and CallList then work with those functions alone and need no knowledge of the concrete class.
 * An entry must be registered before a content file names it or a derived type inherits from it.
 */
#pragma once
// Component types by name, each with its field table (what a content file may
// set) and its method table (what a button or event in a content file may call).
//
//   ComponentRegistry::Global().Register<CoinScript>("CoinScript")
//       .Field("value", &CoinScript::value)
//       .Method("Collect", &CoinScript::Collect);
//
// Derived types repeat nothing: `.Inherits<Base>()` copies the base's tables.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace rampline::engine {

struct FieldInfo {
  std::string name;
  std::function<void(Component&, const Json&, LoadContext&)> read;
};

struct MethodInfo {
  std::string name;
  int arity = 0;  // 0 or 1
  // Checks a content file's argument for this method (throws through ctx.Fail).
  std::function<void(const Json&, LoadContext&)> checkArgument;
  std::function<void(Component&, const Json&)> invoke;
};

struct ComponentType {
  std::string name;
  // type_index has no default constructor, so void holds the place until Entry sets the real type.
  std::type_index type = std::type_index(typeid(void));
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  // Returns null when the object carries no such component; callers must test for it.
  std::function<Component*(const SceneObject&)> findOn;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* FindField(std::string_view field) const;
  const MethodInfo* FindMethod(std::string_view method) const;
};

template <class T>
class TypeBuilder;

class ComponentRegistry {
 public:
  static ComponentRegistry& Global();

  template <class T>
  TypeBuilder<T> Register(std::string name);

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  std::vector<std::string> Names() const;

 private:
  template <class T>
  friend class TypeBuilder;
  ComponentType& Entry(std::string name, std::type_index type);

  mutable std::mutex mutex_;
  // The transparent comparator lets Find search with a string_view without building a string.
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::map<std::type_index, ComponentType*> byType_;
};

namespace detail {
template <class A>
using ArgOf = std::remove_cvref_t<A>;
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& entry) : entry_(entry) {}

  template <class M, class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Field(std::string name, M B::*member) {
    // The cast to T is unchecked, so the function must be given a component of type T or derived
    // from it. The member may belong to a base B of T.
    Replace(entry_.fields, FieldInfo{name, [member](Component& c, const Json& j, LoadContext& ctx) {
                                       FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
                                     }});
    return *this;
  }
  // A field read by hand (for values that need checking beyond their type).
  TypeBuilder& FieldFn(std::string name, std::function<void(T&, const Json&, LoadContext&)> read) {
    Replace(entry_.fields, FieldInfo{name, [read](Component& c, const Json& j, LoadContext& ctx) {
                                       read(static_cast<T&>(c), j, ctx);
                                     }});
    return *this;
  }

  template <class B>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Method(std::string name, void (B::*method)()) {
    MethodInfo info;
    info.name = name;
    info.arity = 0;
    // An absent "arg" arrives here as null and passes; a given value, even false, is refused.
    info.checkArgument = [](const Json& j, LoadContext& ctx) {
      if (!j.is_null()) ctx.Fail("this method takes no argument");
    };
    info.invoke = [method](Component& c, const Json&) { (static_cast<T&>(c).*method)(); };
    Replace(entry_.methods, std::move(info));
    return *this;
  }
  template <class B, class A>
    requires std::is_base_of_v<B, T>
  TypeBuilder& Method(std::string name, void (B::*method)(A)) {
    using Arg = detail::ArgOf<A>;
    MethodInfo info;
    info.name = name;
    info.arity = 1;
    info.checkArgument = [](const Json& j, LoadContext& ctx) {
      // The value read is thrown away; only the codec's failure on a wrong type matters.
      Arg probe{};
      FieldCodec<Arg>::Read(j, probe, ctx);
    };
    info.invoke = [method](Component& c, const Json& j) {
      // Converts without a LoadContext, so nothing can be reported here: a value of the wrong kind
      // falls back to a default instead of failing. For a bool parameter true and 2 give true,
      // while 0 and a string give false; for a number parameter a string gives zero.
      Arg value{};
      if constexpr (std::is_same_v<Arg, bool>) {
        value = j.is_boolean() ? j.get<bool>() : (j.is_number() && j.get<double>() != 0);
      } else if constexpr (std::is_arithmetic_v<Arg>) {
        value = j.is_number() ? j.get<Arg>() : Arg{};
      } else if constexpr (std::is_same_v<Arg, std::string>) {
        value = j.is_string() ? j.get<std::string>() : std::string{};
      } else if constexpr (std::is_enum_v<Arg>) {
        value = static_cast<Arg>(j.is_number_integer() ? j.get<int64_t>() : 0);
      }
      (static_cast<T&>(c).*method)(value);
    };
    Replace(entry_.methods, std::move(info));
    return *this;
  }

  // Copies the tables of a registered base type (register bases first).
  template <class Base>
    requires std::is_base_of_v<Base, T>
  TypeBuilder& Inherits() {
    // Works on a copy of what the base holds now, so fields added to the base later do not reach
    // T. An unregistered base adds nothing and reports nothing. Call this before T's own Field and
    // Method calls: a base entry with the same name replaces one already in the table.
    const ComponentType* base = ComponentRegistry::Global().Find(std::type_index(typeid(Base)));
    if (base) {
      for (const auto& f : base->fields) Replace(entry_.fields, f);
      for (const auto& m : base->methods) Replace(entry_.methods, m);
    }
    return *this;
  }

 private:
  // Keeps names unique within a table: a second entry with the same name takes over the first
  // one's position, so the later registration wins.
  template <class Info>
  static void Replace(std::vector<Info>& list, Info info) {
    for (auto& existing : list) {
      if (existing.name == info.name) {
        existing = std::move(info);
        return;
      }
    }
    list.push_back(std::move(info));
  }
  ComponentType& entry_;
};

template <class T>
TypeBuilder<T> ComponentRegistry::Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
  ComponentType& entry = Entry(std::move(name), std::type_index(typeid(T)));
  // Types that are abstract or lack a default constructor keep an empty create function, so they
  // can be looked up but not built from a file.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    entry.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  }
  // Searches by T through GetComponent, the typed lookup that CallList relies on to find its
  // receiver.
  entry.findOn = [](const SceneObject& o) -> Component* { return o.GetComponent<T>(); };
  return TypeBuilder<T>(entry);
}

}  // namespace rampline::engine
