/*
 * Keeps a process-wide map from class names to the objects that answer their static calls, and
 * routes calls by name through it. CallStatic looks up the class and forwards to the object's
 * virtual Call; a method that an override hands on to the base ends in a warning and an empty
 * value. The As functions then read the returned variant. The registry's mutex covers the map, not
 * the native calls themselves.
 */
#include "platform/NativeBridge.h"

#include <mutex>

#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

struct Registry {
  std::mutex mutex;
  // The transparent comparator lets find take a string_view without building a string first.
  std::map<std::string, std::shared_ptr<NativeObject>, std::less<>> classes;
};
// Built on first use, so it exists however early a class is registered.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

NativeValue NativeObject::Call(std::string_view method, const NativeArgs&) {
  engine::EngineLog::Warning("native method '" + std::string(method) + "' not found");
  return {};
}

std::string NativeObject::GetStringField(std::string_view) const { return {}; }

void NativeClasses::Register(std::string className, std::shared_ptr<NativeObject> statics) {
  std::lock_guard lock(TheRegistry().mutex);
  // Registering a name again replaces its object; a caller that already holds the old one keeps it
  // alive.
  TheRegistry().classes[std::move(className)] = std::move(statics);
}

void NativeClasses::Unregister(std::string_view className) {
  std::lock_guard lock(TheRegistry().mutex);
  auto it = TheRegistry().classes.find(className);
  if (it != TheRegistry().classes.end()) TheRegistry().classes.erase(it);
}

bool NativeClasses::Exists(std::string_view className) {
  std::lock_guard lock(TheRegistry().mutex);
  return TheRegistry().classes.find(className) != TheRegistry().classes.end();
}

std::shared_ptr<NativeObject> NativeClasses::Find(std::string_view className) {
  std::lock_guard lock(TheRegistry().mutex);
  auto it = TheRegistry().classes.find(className);
  return it == TheRegistry().classes.end() ? nullptr : it->second;
}

NativeValue NativeClasses::CallStatic(std::string_view className, std::string_view method,
                                      const NativeArgs& args) {
  std::shared_ptr<NativeObject> statics;
  {
    std::lock_guard lock(TheRegistry().mutex);
    auto it = TheRegistry().classes.find(className);
    // The copied pointer keeps the object alive if the class is unregistered during the call.
    // Calling after the lock has ended also lets the method use the registry itself.
    if (it != TheRegistry().classes.end()) statics = it->second;
  }
  if (!statics) {
    engine::EngineLog::Warning("native class '" + std::string(className) + "' not found (" +
                               std::string(method) + ")");
    return {};
  }
  return statics->Call(method, args);
}

std::int64_t AsInt(const NativeValue& value, std::int64_t fallback) {
  // The type must match exactly, with no conversion: a double 3.0 or a bool true gives the
  // fallback.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return *i;
  return fallback;
}
bool AsBool(const NativeValue& value, bool fallback) {
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  return fallback;
}
std::string AsString(const NativeValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}
std::shared_ptr<NativeObject> AsObject(const NativeValue& value) {
  if (const auto* o = std::get_if<std::shared_ptr<NativeObject>>(&value)) return *o;
  return nullptr;
}

}  // namespace rampline::platform
