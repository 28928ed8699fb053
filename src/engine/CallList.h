#pragma once
// A list of calls authored in a content file ("this button calls EndLevel on
// the GameControllerScript of that object with true"), plus listeners added by
// code. Authored form:
//   [{"target": "controller", "component": "GameControllerScript",
//     "method": "EndLevel", "arg": true}, ...]
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/FieldCodec.h"

namespace rampline::engine {

struct ComponentType;
struct MethodInfo;

struct PersistentCall {
  Handle<SceneObject> target;
  std::string component;
  std::string method;
  Json argument;
  const ComponentType* type = nullptr;
  const MethodInfo* info = nullptr;
};

class CallList {
 public:
  std::vector<PersistentCall> calls;
  Event<> listeners;  // added by code at run time

  // Authored calls first, then code listeners. A target that is gone is skipped.
  void Invoke() const;
  size_t persistentCount() const { return calls.size(); }
};

template <>
struct FieldCodec<PersistentCall> {
  static void Read(const Json& j, PersistentCall& out, LoadContext& ctx);
};
template <>
struct FieldCodec<CallList> {
  static void Read(const Json& j, CallList& out, LoadContext& ctx) {
    FieldCodec<std::vector<PersistentCall>>::Read(j, out.calls, ctx);
  }
};

}  // namespace rampline::engine
