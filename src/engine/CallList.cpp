/*
 * Runs calls authored in content files and turns their JSON into resolved calls. Read looks up the
 * component type and method by name and checks the argument against that method, so a bad file
 * fails at load rather than at the click. Invoke then uses the stored type and info pointers and
 * has only the target left to find. Whether the target carries the component is tested twice: at
 * load through a deferred check, and again at each call.
 */
#include "engine/CallList.h"

#include "engine/ComponentRegistry.h"
#include "engine/EngineLog.h"

namespace rampline::engine {

void CallList::Invoke() const {
  // Copy: a call may change this list (a button rewired by its own click).
  const std::vector<PersistentCall> snapshot = calls;
  for (const PersistentCall& call : snapshot) {
    SceneObject* target = call.target.get();
    if (!target || target->IsDestroyRequested() || !call.type || !call.info) continue;
    Component* component = call.type->findOn(*target);
    // The component may have been removed since loading, so a miss is logged and the remaining
    // calls still run.
    if (!component) {
      EngineLog::Warning("call " + call.component + "." + call.method + ": '" + target->name() +
                         "' has no such component");
      continue;
    }
    call.info->invoke(*component, call.argument);
  }
  listeners.Raise();
}

void FieldCodec<PersistentCall>::Read(const Json& j, PersistentCall& out, LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a call object");
  for (const auto& [key, value] : j.items()) {
    if (key != "target" && key != "component" && key != "method" && key != "arg") {
      ctx.Fail("unknown field '" + key + "' of a call");
    }
  }
  {
    LoadContext::PathScope at(ctx, "component");
    FieldCodec<std::string>::Read(j.value("component", Json()), out.component, ctx);
  }
  {
    LoadContext::PathScope at(ctx, "method");
    FieldCodec<std::string>::Read(j.value("method", Json()), out.method, ctx);
  }
  out.type = ComponentRegistry::Global().Find(out.component);
  // Fail throws, which is why the next line can dereference out.type; the same holds for out.info
  // below.
  if (!out.type) ctx.Fail("unknown component type '" + out.component + "'");
  out.info = out.type->FindMethod(out.method);
  if (!out.info) ctx.Fail("'" + out.component + "' has no method '" + out.method + "'");
  out.argument = j.value("arg", Json());
  {
    LoadContext::PathScope at(ctx, "arg");
    out.info->checkArgument(out.argument, ctx);
  }
  LoadContext::PathScope at(ctx, "target");
  const ComponentType* type = out.type;
  const std::string component = out.component;
  FieldCodec<Handle<SceneObject>>::Read(j.value("target", Json()), out.target, ctx);
  if (!j.contains("target") || j["target"].is_null()) ctx.Fail("a call needs a target");
  // Check, once the target exists, that it carries the component.
  ctx.DeferReference(j["target"].get<std::string>(), [type, component, &ctx](SceneObject* o) {
    if (!type->findOn(*o)) ctx.Fail("target has no component '" + component + "'");
  });
}

}  // namespace rampline::engine
