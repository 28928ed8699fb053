// Typed records to and from JsonValue. A record lists its JSON fields once, in the order they
// are written:
//
//   struct CarState {
//     std::string name;
//     int speed = 3;
//     std::vector<int> upgrades;
//     static constexpr auto JsonFields() {
//       return std::make_tuple(Talvane::Serialization::Field("name", &CarState::name),
//                              Talvane::Serialization::Field("speed", &CarState::speed)
//                                  .FormerKey("velocity"),
//                              Talvane::Serialization::Field("upgrades", &CarState::upgrades));
//     }
//   };
//
// A member that is not listed is never written or read. A derived record lists its base's fields
// with std::tuple_cat(Base::JsonFields(), ...). A record that converts itself derives from
// ICustomJsonSerialization. Polymorphic members (unique_ptr / shared_ptr to a base) write the
// run-time class under "core_InstanceType" when the base is abstract or the field asks for it;
// the classes are made known with RegisterJsonType<Derived, Base>().
#pragma once

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/core/Json.h"
#include "framework/core/TypeName.h"

namespace Talvane::Serialization {

// The member naming the run-time class of a polymorphic value.
inline constexpr std::string_view kInstanceTypeKey = "core_InstanceType";

// A record that converts itself to and from JSON instead of listing fields.
class ICustomJsonSerialization {
 public:
  virtual ~ICustomJsonSerialization() = default;
  virtual JsonValue Serialize() const = 0;
  virtual void Deserialize(const JsonValue& value) = 0;
};

// One serialised member: its JSON key, an optional former key still accepted when reading, and
// whether the run-time class is written with the value.
template <class C, class M>
struct JsonField {
  std::string_view key;
  M C::*member;
  std::string_view formerKey{};
  bool encodeInstanceType = false;

  constexpr JsonField FormerKey(std::string_view former) const {
    JsonField copy = *this;
    copy.formerKey = former;
    return copy;
  }
  constexpr JsonField EncodeInstanceType() const {
    JsonField copy = *this;
    copy.encodeInstanceType = true;
    return copy;
  }
};

template <class C, class M>
constexpr JsonField<C, M> Field(std::string_view key, M C::*member) {
  return JsonField<C, M>{key, member};
}

// Diagnostics of record conversion (unsupported dictionary keys, unknown run-time classes) go
// to the framework log; tests may watch them here as well.
void ReportJsonError(const std::string& message);
void SetJsonErrorObserver(std::function<void(const std::string&)> observer);

// Enumerations are written as their number. An enumeration may also offer names, read when the
// text is not a number, through a function found by argument-dependent look-up:
//   constexpr auto JsonEnumNames(Weather*) { return std::array{std::pair{"Sun", Weather::Sun}}; }
template <class E>
concept JsonNamedEnum = std::is_enum_v<E> && requires {
  JsonEnumNames(static_cast<E*>(nullptr));
};

template <class T>
concept JsonFieldRecord = requires {
  T::JsonFields();
};

template <class T>
concept JsonCustomRecord = std::is_base_of_v<ICustomJsonSerialization, T>;

template <class T, class Enable = void>
struct JsonConverter;

// Sortable date and time, "yyyy-MM-ddTHH:mm:ss" (UTC).
std::string FormatSortableDateTime(std::chrono::system_clock::time_point time);
std::optional<std::chrono::system_clock::time_point> ParseSortableDateTime(std::string_view text);

namespace detail {

// Numbers written as text (dictionary keys, quoted numbers) read with the invariant rules.
template <class N>
bool ParseNumberText(std::string_view text, N& out) {
  if constexpr (std::is_floating_point_v<N>) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
  } else {
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && begin != end;
  }
}

template <class N>
std::string NumberText(N value) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

template <class I>
bool ReadInteger(const JsonValue& value, I& out) {
  if (value.IsInt()) {
    const std::int64_t v = value.AsInt();
    if constexpr (std::is_signed_v<I>) {
      if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
          v > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
        return false;
      }
    } else {
      if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<I>::max()) return false;
    }
    out = static_cast<I>(v);
    return true;
  }
  if (value.IsDouble()) {
    const double d = value.AsDouble();
    if (!std::isfinite(d) || std::trunc(d) != d) return false;
    if (d < static_cast<double>(std::numeric_limits<I>::lowest()) ||
        d >= static_cast<double>(std::numeric_limits<I>::max()) + 1.0) {
      return false;
    }
    out = static_cast<I>(d);
    return true;
  }
  if (const std::string* text = value.TryString()) return ParseNumberText(*text, out);
  return false;
}

template <class Base>
class PolymorphicRegistry {
 public:
  struct Entry {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Base>()> create;
    std::function<void(const Base&, JsonValue&)> writeFields;
    std::function<void(const JsonValue&, Base&)> readFields;
  };

  static PolymorphicRegistry& Instance() {
    static PolymorphicRegistry registry;
    return registry;
  }

  void Add(Entry entry, std::string_view formerName) {
    std::lock_guard lock(mutex_);
    auto shared = std::make_shared<Entry>(std::move(entry));
    byType_[shared->type] = shared;
    byName_[shared->name] = shared;
    if (!formerName.empty()) byName_[std::string(formerName)] = shared;
  }

  std::shared_ptr<const Entry> FindByType(std::type_index type) const {
    std::lock_guard lock(mutex_);
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
  }

  std::shared_ptr<const Entry> FindByName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<Entry>> byType_;
  std::unordered_map<std::string, std::shared_ptr<Entry>> byName_;
};

template <class T>
JsonValue WriteValue(const T& value, bool encodeInstanceType = false) {
  return JsonConverter<T>::Write(value, encodeInstanceType);
}

template <class T>
bool ReadValue(const JsonValue& json, T& out) {
  return JsonConverter<T>::Read(json, out);
}

// Writes the listed fields of `record` (or of a class derived from the record type) into `out`.
template <class R, class Obj>
void WriteFields(const Obj& record, JsonValue& out) {
  if constexpr (JsonCustomRecord<R>) {
    JsonValue custom = static_cast<const R&>(record).Serialize();
    if (const JsonValue::Object* members = custom.TryObject()) {
      for (const JsonMember& member : *members) out.Set(member.key, member.value);
    }
  } else {
    std::apply(
        [&](const auto&... field) {
          (out.Set(field.key, WriteValue(record.*(field.member), field.encodeInstanceType)), ...);
        },
        R::JsonFields());
  }
}

template <class R, class Obj>
void ReadFields(const JsonValue& json, Obj& record) {
  if constexpr (JsonCustomRecord<R>) {
    static_cast<R&>(record).Deserialize(json);
  } else {
    if (!json.IsObject()) return;
    std::apply(
        [&](const auto&... field) {
          auto readOne = [&](const auto& f) {
            const JsonValue* found = json.Find(f.key);
            if (!found && !f.formerKey.empty()) found = json.Find(f.formerKey);
            if (found) ReadValue(*found, record.*(f.member));  // a mismatch keeps the default
          };
          (readOne(field), ...);
        },
        R::JsonFields());
  }
}

}  // namespace detail

template <class T>
concept JsonRecordType = JsonFieldRecord<T> || JsonCustomRecord<T>;

// Makes Derived known as a run-time class of members declared as Base, under its dotted type
// name and optionally a former name still accepted when reading.
template <class Derived, class Base>
requires std::is_base_of_v<Base, Derived> && JsonRecordType<Derived>
void RegisterJsonType(std::string_view formerName = {}) {
  typename detail::PolymorphicRegistry<Base>::Entry entry;
  entry.name = TypeName<Derived>();
  entry.type = typeid(Derived);
  entry.create = [] { return std::unique_ptr<Base>(std::make_unique<Derived>()); };
  entry.writeFields = [](const Base& object, JsonValue& out) {
    detail::WriteFields<Derived>(static_cast<const Derived&>(object), out);
  };
  entry.readFields = [](const JsonValue& json, Base& object) {
    detail::ReadFields<Derived>(json, static_cast<Derived&>(object));
  };
  detail::PolymorphicRegistry<Base>::Instance().Add(std::move(entry), formerName);
}

// ---- Converters -------------------------------------------------------------------------

template <>
struct JsonConverter<JsonValue> {
  static JsonValue Write(const JsonValue& value, bool) { return value; }
  static bool Read(const JsonValue& json, JsonValue& out) {
    out = json;
    return true;
  }
};

template <>
struct JsonConverter<bool> {
  static JsonValue Write(bool value, bool) { return JsonValue(value); }
  static bool Read(const JsonValue& json, bool& out);
};

template <class I>
struct JsonConverter<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static JsonValue Write(I value, bool) {
    if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(std::int64_t)) {
      if (value > static_cast<I>(std::numeric_limits<std::int64_t>::max())) {
        return JsonValue(static_cast<double>(value));
      }
    }
    return JsonValue(value);
  }
  static bool Read(const JsonValue& json, I& out) { return detail::ReadInteger(json, out); }
};

template <class F>
struct JsonConverter<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static JsonValue Write(F value, bool) {
    if constexpr (std::is_same_v<F, float>) {
      return JsonValue(value);
    } else {
      return JsonValue(static_cast<double>(value));
    }
  }
  static bool Read(const JsonValue& json, F& out) {
    if (json.IsNumber()) {
      out = static_cast<F>(json.AsDouble());
      return true;
    }
    if (const std::string* text = json.TryString()) {
      double parsed = 0.0;
      if (!detail::ParseNumberText(*text, parsed)) return false;
      out = static_cast<F>(parsed);
      return true;
    }
    return false;
  }
};

template <>
struct JsonConverter<std::string> {
  static JsonValue Write(const std::string& value, bool) { return JsonValue(value); }
  // Scalars read as their text, as the document's numbers and switches are text to the reader.
  static bool Read(const JsonValue& json, std::string& out);
};

template <class E>
struct JsonConverter<E, std::enable_if_t<std::is_enum_v<E>>> {
  using Underlying = std::underlying_type_t<E>;
  static JsonValue Write(E value, bool) { return JsonValue(static_cast<Underlying>(value)); }
  static bool Read(const JsonValue& json, E& out) {
    Underlying number{};
    if (detail::ReadInteger(json, number)) {
      out = static_cast<E>(number);
      return true;
    }
    if constexpr (JsonNamedEnum<E>) {
      if (const std::string* text = json.TryString()) {
        for (const auto& [name, member] : JsonEnumNames(static_cast<E*>(nullptr))) {
          if (*text == name) {
            out = member;
            return true;
          }
        }
      }
    }
    return false;
  }
};

template <>
struct JsonConverter<std::chrono::system_clock::time_point> {
  static JsonValue Write(std::chrono::system_clock::time_point value, bool) {
    return JsonValue(FormatSortableDateTime(value));
  }
  static bool Read(const JsonValue& json, std::chrono::system_clock::time_point& out) {
    const std::string* text = json.TryString();
    if (!text) return false;
    auto parsed = ParseSortableDateTime(*text);
    if (!parsed) return false;
    out = *parsed;
    return true;
  }
};

template <class T>
struct JsonConverter<std::optional<T>> {
  static JsonValue Write(const std::optional<T>& value, bool encodeInstanceType) {
    return value ? detail::WriteValue(*value, encodeInstanceType) : JsonValue();
  }
  static bool Read(const JsonValue& json, std::optional<T>& out) {
    if (json.IsNull()) {
      out.reset();
      return true;
    }
    T value{};
    if (!detail::ReadValue(json, value)) return false;
    out = std::move(value);
    return true;
  }
};

template <class T, class Alloc>
struct JsonConverter<std::vector<T, Alloc>> {
  static JsonValue Write(const std::vector<T, Alloc>& value, bool encodeInstanceType) {
    JsonValue::Array array;
    array.reserve(value.size());
    for (const auto& element : value) {
      array.push_back(detail::WriteValue(static_cast<const T&>(element), encodeInstanceType));
    }
    return JsonValue(std::move(array));
  }
  static bool Read(const JsonValue& json, std::vector<T, Alloc>& out) {
    const JsonValue::Array* array = json.TryArray();
    if (!array) return json.IsNull() ? (out.clear(), true) : false;
    std::vector<T, Alloc> result;
    result.reserve(array->size());
    for (const JsonValue& element : *array) {
      T value{};
      detail::ReadValue(element, value);  // an unreadable element keeps its default
      result.push_back(std::move(value));
    }
    out = std::move(result);
    return true;
  }
};

template <class T, std::size_t N>
struct JsonConverter<std::array<T, N>> {
  static JsonValue Write(const std::array<T, N>& value, bool encodeInstanceType) {
    JsonValue::Array array;
    for (const T& element : value) array.push_back(detail::WriteValue(element, encodeInstanceType));
    return JsonValue(std::move(array));
  }
  static bool Read(const JsonValue& json, std::array<T, N>& out) {
    const JsonValue::Array* array = json.TryArray();
    if (!array) return false;
    for (std::size_t i = 0; i < N && i < array->size(); ++i) detail::ReadValue((*array)[i], out[i]);
    return true;
  }
};

namespace detail {

template <class K>
constexpr bool kTextKey =
    std::is_same_v<K, std::string> || std::is_arithmetic_v<K> || std::is_enum_v<K>;

template <class K>
std::string KeyText(const K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key;
  } else if constexpr (std::is_same_v<K, bool>) {
    return key ? "true" : "false";
  } else if constexpr (std::is_enum_v<K>) {
    return NumberText(static_cast<std::underlying_type_t<K>>(key));
  } else {
    return NumberText(key);
  }
}

template <class K>
bool ParseKey(const std::string& text, K& key) {
  if constexpr (std::is_same_v<K, std::string>) {
    key = text;
    return true;
  } else {
    // A named value: read from a temporary, GCC 12 at -O2 takes the string inside the
    // variant for uninitialised (a false -Wmaybe-uninitialized that -Werror would stop on).
    const JsonValue value(text);
    return ReadValue(value, key);
  }
}

// Dictionaries become objects keyed by the key's text. Keys must be text, numbers or
// enumerations; any other key type is logged and the dictionary written as null.
template <class Map>
struct MapConverter {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  static JsonValue Write(const Map& value, bool encodeInstanceType) {
    if constexpr (!kTextKey<K>) {
      ReportJsonError("Type " + TypeName<K>() +
                      " can't be used as a key in serialized dictionary!");
      return JsonValue();
    } else {
      JsonValue::Object object;
      object.reserve(value.size());
      for (const auto& [key, element] : value) {
        object.push_back(JsonMember{KeyText(key), WriteValue(element, encodeInstanceType)});
      }
      return JsonValue(std::move(object));
    }
  }
  static bool Read(const JsonValue& json, Map& out) {
    if constexpr (!kTextKey<K>) {
      ReportJsonError("Type " + TypeName<K>() +
                      " can't be used as a key in serialized dictionary!");
      return false;
    } else {
      const JsonValue::Object* object = json.TryObject();
      if (!object) return json.IsNull() ? (out.clear(), true) : false;
      Map result;
      for (const JsonMember& member : *object) {
        K key{};
        if (!ParseKey(member.key, key)) continue;
        V element{};
        ReadValue(member.value, element);
        result.insert_or_assign(std::move(key), std::move(element));
      }
      out = std::move(result);
      return true;
    }
  }
};

// Pointers to records: null is "null"; a polymorphic base writes its run-time class.
template <class T, class Ptr>
struct PointerConverter {
  static JsonValue Write(const Ptr& value, bool encodeInstanceType) {
    if (!value) return JsonValue();
    if constexpr (std::is_polymorphic_v<T>) {
      const std::type_index runtime = typeid(*value);
      if (runtime != std::type_index(typeid(T))) {
        auto entry = PolymorphicRegistry<T>::Instance().FindByType(runtime);
        if (!entry) {
          ReportJsonError(std::string("Run-time class ") + runtime.name() + " of a " +
                          TypeName<T>() + " member is not registered for JSON");
          return JsonValue();
        }
        JsonValue out = JsonValue::MakeObject();
        if (std::is_abstract_v<T> || encodeInstanceType) out.Set(kInstanceTypeKey, entry->name);
        entry->writeFields(*value, out);
        return out;
      }
    }
    if constexpr (std::is_abstract_v<T>) {
      return JsonValue();
    } else {
      return WriteValue(*value);
    }
  }

  static bool Read(const JsonValue& json, Ptr& out) {
    if (json.IsNull()) {
      out.reset();
      return true;
    }
    if constexpr (std::is_polymorphic_v<T>) {
      if (const JsonValue* typeName = json.Find(kInstanceTypeKey)) {
        auto entry = PolymorphicRegistry<T>::Instance().FindByName(typeName->AsString());
        if (!entry) {
          ReportJsonError("Unknown run-time class \"" + typeName->AsString() + "\" for a " +
                          TypeName<T>() + " member");
          return false;
        }
        std::unique_ptr<T> created = entry->create();
        entry->readFields(json, *created);
        out = std::move(created);
        return true;
      }
    }
    if constexpr (std::is_abstract_v<T>) {
      return false;
    } else {
      auto created = std::make_unique<T>();
      if (!ReadValue(json, *created)) return false;
      out = std::move(created);
      return true;
    }
  }
};

}  // namespace detail

template <class K, class V, class C, class A>
struct JsonConverter<std::map<K, V, C, A>> : detail::MapConverter<std::map<K, V, C, A>> {};

template <class K, class V, class H, class E, class A>
struct JsonConverter<std::unordered_map<K, V, H, E, A>>
    : detail::MapConverter<std::unordered_map<K, V, H, E, A>> {};

template <class T, class D>
struct JsonConverter<std::unique_ptr<T, D>> : detail::PointerConverter<T, std::unique_ptr<T, D>> {};

template <class T>
struct JsonConverter<std::shared_ptr<T>> : detail::PointerConverter<T, std::shared_ptr<T>> {};

template <class R>
struct JsonConverter<R, std::enable_if_t<JsonRecordType<R> && !std::is_enum_v<R>>> {
  static JsonValue Write(const R& value, bool) {
    if constexpr (JsonCustomRecord<R>) {
      return value.Serialize();
    } else {
      JsonValue out = JsonValue::MakeObject();
      detail::WriteFields<R>(value, out);
      return out;
    }
  }
  static bool Read(const JsonValue& json, R& out) {
    if constexpr (!JsonCustomRecord<R>) {
      if (!json.IsObject()) return false;
    }
    detail::ReadFields<R>(json, out);
    return true;
  }
};

// Entry points for one value of any supported type.
template <class T>
JsonValue ToJsonValue(const T& value) {
  return detail::WriteValue(value);
}

// Reads into `out`; members missing from the document keep the values `out` has.
template <class T>
bool FromJsonValue(const JsonValue& json, T& out) {
  return detail::ReadValue(json, out);
}

}  // namespace Talvane::Serialization
