#pragma once
// How a field of a component (or of a plain data record) is read from a content
// file. Specialise FieldCodec<T> for a type of your own; records describe their
// fields through StructCodec (see GameObjectArray in the game for an example).
//
// JSON forms: numbers, booleans and strings as themselves; Vec2/Vec3/Vec4 as
// arrays; rotations as Euler degrees [x, y, z]; colours as [r, g, b(, a)] in
// 0..1 or "#RRGGBB(AA)"; enums as their number or registered name; object
// references as "id" or "id/Child/Path" (null for none); assets as their path.
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Assets.h"
#include "engine/LoadContext.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

namespace rampline::engine {

using Json = nlohmann::json;

template <class T, class Enable = void>
struct FieldCodec;  // no codec for this type: specialise it

// Optional names for an enum's values: specialise with
// `static constexpr std::array<std::pair<const char*, E>, N> kNames{...}`.
template <class E>
struct EnumNames;

namespace detail {
template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::kNames)>> : std::true_type {};
}  // namespace detail

const char* JsonTypeName(const Json& value);

template <>
struct FieldCodec<bool> {
  static void Read(const Json& j, bool& out, LoadContext& ctx) {
    if (j.is_boolean()) {
      out = j.get<bool>();
    } else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) {
      out = j.get<int64_t>() == 1;
    } else {
      ctx.Fail(std::string("expected a boolean, found ") + JsonTypeName(j));
    }
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& out, LoadContext& ctx) {
    if (!j.is_number_integer()) {
      if (j.is_number_float()) {
        const double d = j.get<double>();
        if (std::floor(d) == d && std::abs(d) < 9e15) {
          Store(static_cast<int64_t>(d), out, ctx);
          return;
        }
      }
      ctx.Fail(std::string("expected an integer, found ") + JsonTypeName(j));
    }
    if (j.is_number_unsigned()) {
      const auto u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) ctx.Fail("integer out of range");
      Store(static_cast<int64_t>(u), out, ctx);
    } else {
      Store(j.get<int64_t>(), out, ctx);
    }
  }
  static void Store(int64_t v, T& out, LoadContext& ctx) {
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
      ctx.Fail("integer out of range");
    }
    out = static_cast<T>(v);
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const Json& j, T& out, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail(std::string("expected a number, found ") + JsonTypeName(j));
    out = static_cast<T>(j.get<double>());
  }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const Json& j, std::string& out, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail(std::string("expected a string, found ") + JsonTypeName(j));
    out = j.get<std::string>();
  }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const Json& j, E& out, LoadContext& ctx) {
    if constexpr (detail::HasEnumNames<E>::value) {
      if (j.is_string()) {
        for (const auto& [name, value] : EnumNames<E>::kNames) {
          if (j.get<std::string>() == name) {
            out = value;
            return;
          }
        }
        ctx.Fail("unknown value '" + j.get<std::string>() + "'");
      }
    }
    if (!j.is_number_integer()) ctx.Fail(std::string("expected an enum value, found ") + JsonTypeName(j));
    out = static_cast<E>(j.get<int64_t>());
  }
};

// Vec2, Vec3, Vec4: arrays of exactly N numbers.
template <int N>
void ReadFloats(const Json& j, float* out, LoadContext& ctx) {
  if (!j.is_array() || j.size() != N) ctx.Fail("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) ctx.Fail("expected an array of " + std::to_string(N) + " numbers");
    out[i] = j[static_cast<size_t>(i)].get<float>();
  }
}
template <>
struct FieldCodec<Vec2> {
  static void Read(const Json& j, Vec2& out, LoadContext& ctx) { ReadFloats<2>(j, &out.x, ctx); }
};
template <>
struct FieldCodec<Vec3> {
  static void Read(const Json& j, Vec3& out, LoadContext& ctx) { ReadFloats<3>(j, &out.x, ctx); }
};
template <>
struct FieldCodec<Vec4> {
  static void Read(const Json& j, Vec4& out, LoadContext& ctx) { ReadFloats<4>(j, &out.x, ctx); }
};
template <>
struct FieldCodec<Quat> {
  static void Read(const Json& j, Quat& out, LoadContext& ctx) {
    Vec3 euler;
    ReadFloats<3>(j, &euler.x, ctx);
    out = QuatFromEulerDegrees(euler);
  }
};
template <>
struct FieldCodec<Color> {
  static void Read(const Json& j, Color& out, LoadContext& ctx);
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail(std::string("expected an array, found ") + JsonTypeName(j));
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::PathScope at(ctx, i);
      FieldCodec<T>::Read(j[i], out[i], ctx);
    }
  }
};

// A reference to a scene object, or to a component of type T on that object.
template <class T>
struct FieldCodec<Handle<T>> {
  static void Read(const Json& j, Handle<T>& out, LoadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail(std::string("expected a reference, found ") + JsonTypeName(j));
    Handle<T>* target = &out;
    ctx.DeferReference(j.get<std::string>(), [target, &ctx, ref = j.get<std::string>()](SceneObject* o) {
      if constexpr (std::is_same_v<T, SceneObject>) {
        *target = o;
      } else {
        T* component = o->GetComponent<T>();
        if (!component) ctx.Fail("reference '" + ref + "' has no component of the field's type");
        *target = component;
      }
    });
  }
};

// An asset by content path; null for none.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
  static void Read(const Json& j, std::shared_ptr<T>& out, LoadContext& ctx) {
    out.reset();
    if (j.is_null()) return;
    if (!j.is_string()) ctx.Fail(std::string("expected an asset path, found ") + JsonTypeName(j));
    try {
      out = ctx.assets().Load<T>(j.get<std::string>());
    } catch (const ContentError& e) {
      ctx.Fail(std::string("asset '") + j.get<std::string>() + "': " + e.what());
    }
  }
};

// Fields of a plain record. Derive FieldCodec<R> from StructCodec<R> and give it
//   static void Describe(StructFields<R>& f) { f.Field("gameObjects", &R::gameObjects); }
template <class R>
class StructFields {
 public:
  StructFields(const Json& j, R& record, LoadContext& ctx) : json_(j), record_(record), ctx_(ctx) {}
  template <class M>
  StructFields& Field(const char* name, M R::*member) {
    known_.push_back(name);
    if (auto it = json_.find(name); it != json_.end()) {
      LoadContext::PathScope at(ctx_, name);
      FieldCodec<M>::Read(*it, record_.*member, ctx_);
    }
    return *this;
  }
  void RejectUnknown() const {
    for (const auto& [key, value] : json_.items()) {
      bool found = false;
      for (const char* k : known_) found = found || key == k;
      if (!found) ctx_.Fail("unknown field '" + key + "'");
    }
  }

 private:
  const Json& json_;
  R& record_;
  LoadContext& ctx_;
  std::vector<const char*> known_;
};

template <class R>
struct StructCodec {
  static void Read(const Json& j, R& out, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail(std::string("expected an object, found ") + JsonTypeName(j));
    StructFields<R> fields(j, out, ctx);
    FieldCodec<R>::Describe(fields);
    fields.RejectUnknown();
  }
};

}  // namespace rampline::engine
