/*
 * Turns parsed JSON into trees of scene objects that no scene holds yet. BuildScene and
 * BuildTemplate each open one LoadContext, let a builder recurse through the objects, and resolve
 * references last, once the ids of the file are known. A template copy runs a nested builder with
 * its own context, then the including description's keys and overrides are laid over the result.
 * Faults leave through Fail, which does not return; the PathScope objects on the stack tell it
 * where in the JSON the reader stands.
 */
#include "engine/SceneBuilder.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"

namespace rampline::engine {
namespace {

constexpr int kMaxTemplateDepth = 16;  // a template that includes itself stops here

// With a start position of 0, rfind tests just the prefix: "//note" matches, "a//b" does not.
bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

}  // namespace

// Signed and unsigned integers read the same; the default covers the library's binary and
// discarded values.
const char* JsonTypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

// Accepts "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. "#FF8000" gives 1, 128/255
// (about 0.5), 0, and alpha 1 because no fourth pair is present.
void FieldCodec<Color>::Read(const Json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      auto hex = [&](size_t at) {
        const std::string part = s.substr(at, 2);
        size_t used = 0;
        int v = 0;
        try {
          // stoi stops at the first character that is no hex digit, so "1G" leaves used at 1 and
          // is refused below; "GG" throws and ends there too with used at 0.
          v = std::stoi(part, &used, 16);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used != 2) ctx.Fail("bad colour '" + s + "'");
        return static_cast<float>(v) / 255.f;
      };
      out = Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.f};
      return;
    }
    ctx.Fail("bad colour '" + s + "'");
  }
  // Array values are stored as given, neither divided by 255 nor clamped; with three entries alpha
  // keeps its 1 from the defaults.
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected a colour [r, g, b(, a)]");
  float v[4] = {1.f, 1.f, 1.f, 1.f};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail("expected a colour [r, g, b(, a)]");
    v[i] = j[i].get<float>();
  }
  out = Color{v[0], v[1], v[2], v[3]};
}

Json SceneBuilder::ParseJson(const std::string& file, const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // A syntax error leaves no document to point into, so the path given is the root, "$".
    throw ContentError(file, "$", std::string("malformed JSON: ") + e.what());
  }
}

// Recurses through ReadObjectKeys for children. The catch sits at every level, so a library
// exception is reported with the path scopes of this object's ancestors still open.
std::unique_ptr<SceneObject> SceneBuilder::BuildObject(const Json& description) {
  if (!description.is_object()) ctx_.Fail("expected an object description");
  try {
    if (description.contains("template")) return BuildTemplateCopy(description);
    // A name of another type is refused with its path when the keys are read below.
    const auto name = description.find("name");
    auto object = std::make_unique<SceneObject>(
        engine_, name != description.end() && name->is_string() ? name->get<std::string>()
                                                                : std::string("Object"));
    // Passing false makes "overrides" an unknown key here, since a plain object has no template to
    // override.
    ReadObjectKeys(description, *object, false);
    return object;
  } catch (const Json::exception& e) {
    // A value of a type no check above foresaw is still a fault of this file, not of the game.
    ctx_.Fail(std::string("unexpected value: ") + e.what());
  }
}

// Serves both fresh objects and finished template copies. For a copy, a key present here replaces
// the template's value, while "components" and "children" add to what the template already
// supplied.
void SceneBuilder::ReadObjectKeys(const Json& d, SceneObject& object, bool isTemplateCopy) {
  for (const auto& [key, value] : d.items()) {
    if (IsComment(key)) continue;
    LoadContext::PathScope at(ctx_, key);
    if (key == "name") {
      std::string name;
      FieldCodec<std::string>::Read(value, name, ctx_);
      object.SetName(name);
    } else if (key == "id") {
      std::string id;
      FieldCodec<std::string>::Read(value, id, ctx_);
      // Ids must be unique within one context. On a template copy this is the including file's
      // scope, so the id never clashes with those inside the template. The stored pointer stays
      // good when the owning unique_ptr moves.
      if (ctx_.scope().Find(id)) ctx_.Fail("duplicate id '" + id + "'");
      ctx_.scope().Add(id, &object);
    } else if (key == "tag") {
      std::string tag;
      FieldCodec<std::string>::Read(value, tag, ctx_);
      object.SetTag(tag);
    } else if (key == "layer") {
      int layer = 0;
      FieldCodec<int>::Read(value, layer, ctx_);
      if (layer < 0 || layer > 31) ctx_.Fail("layer must be 0 to 31");
      object.SetLayer(layer);
    } else if (key == "active") {
      bool active = true;
      FieldCodec<bool>::Read(value, active, ctx_);
      // Written directly instead of through SetActive: the object is in no scene, so there is no
      // subtree to activate or deactivate yet.
      object.activeSelf_ = active;
    } else if (key == "position") {
      Vec3 p;
      FieldCodec<Vec3>::Read(value, p, ctx_);
      object.transform().SetLocalPosition(p);
    } else if (key == "rotation") {
      Quat q;
      FieldCodec<Quat>::Read(value, q, ctx_);
      object.transform().SetLocalRotation(q);
    } else if (key == "scale") {
      Vec3 s;
      FieldCodec<Vec3>::Read(value, s, ctx_);
      object.transform().SetLocalScale(s);
    } else if (key == "components") {
      if (!value.is_array()) ctx_.Fail("expected an array of components");
      for (size_t i = 0; i < value.size(); ++i) {
        LoadContext::PathScope item(ctx_, i);
        ReadComponent(value[i], object);
      }
    } else if (key == "children") {
      if (!value.is_array()) ctx_.Fail("expected an array of objects");
      for (size_t i = 0; i < value.size(); ++i) {
        LoadContext::PathScope item(ctx_, i);
        auto child = BuildObject(value[i]);
        // Linked by hand because SetParent gives up on an object that no list owns. The world
        // placement depends on the parent, so it is invalidated after the link is set.
        child->parent_ = &object;
        child->transform_.InvalidateWorld();
        object.children_.push_back(std::move(child));
      }
    } else if (key == "template" && isTemplateCopy) {
      // handled by BuildTemplateCopy
    } else if (key == "overrides" && isTemplateCopy) {
      if (!value.is_array()) ctx_.Fail("expected an array of overrides");
      for (size_t i = 0; i < value.size(); ++i) {
        LoadContext::PathScope item(ctx_, i);
        ApplyOverride(value[i], object);
      }
    } else {
      ctx_.Fail("unknown key '" + key + "' of an object");
    }
  }
}

// Fills the component completely before attaching it. Two entries of the same type make two
// components; nothing here merges them.
void SceneBuilder::ReadComponent(const Json& d, SceneObject& object) {
  if (!d.is_object() || !d.contains("type") || !d["type"].is_string()) {
    ctx_.Fail("a component needs a \"type\"");
  }
  const std::string typeName = d["type"].get<std::string>();
  const ComponentType* type = ComponentRegistry::Global().Find(typeName);
  if (!type) {
    LoadContext::PathScope at(ctx_, "type");
    ctx_.Fail("unknown component type '" + typeName + "'");
  }
  // A type can be registered without a factory; it is then known by name but refused in content.
  if (!type->create) ctx_.Fail("component type '" + typeName + "' cannot be created from content");
  std::unique_ptr<Component> component = type->create();
  Component& ref = *component;
  for (const auto& [key, value] : d.items()) {
    if (key == "type" || IsComment(key)) continue;
    LoadContext::PathScope at(ctx_, key);
    if (key == "enabled") {
      bool enabled = true;
      FieldCodec<bool>::Read(value, enabled, ctx_);
      ref.enabled_ = enabled;
      continue;
    }
    const FieldInfo* field = type->FindField(key);
    if (!field) ctx_.Fail("unknown field '" + key + "' of " + typeName);
    field->read(ref, value, ctx_);
  }
  // Attached last, so a failing field discards the component before the engine has registered it.
  // The object is not active in the hierarchy here, so attaching does not activate anything.
  object.AttachComponent(std::move(component), typeName);
}

// Changes one object of a built template copy: its active flag, fields of one existing component,
// or both. It cannot add a component.
void SceneBuilder::ApplyOverride(const Json& d, SceneObject& root) {
  if (!d.is_object()) ctx_.Fail("expected an override object");
  std::string path;
  if (d.contains("path")) {
    LoadContext::PathScope at(ctx_, "path");
    FieldCodec<std::string>::Read(d["path"], path, ctx_);
  }
  // The path is relative to the copy's root and leaves out the root's own name; without a path the
  // root itself is meant.
  SceneObject* target = path.empty() ? &root : root.Find(path);
  if (!target) ctx_.Fail("override path '" + path + "' names no object of the template");
  // Unknown keys are refused before the target is touched, so a misspelt key does not pass
  // unnoticed.
  for (const auto& [key, value] : d.items()) {
    if (key != "path" && key != "component" && key != "fields" && key != "active" && !IsComment(key)) {
      ctx_.Fail("unknown key '" + key + "' of an override");
    }
  }
  if (d.contains("active")) {
    LoadContext::PathScope at(ctx_, "active");
    bool active = true;
    FieldCodec<bool>::Read(d["active"], active, ctx_);
    target->activeSelf_ = active;
  }
  if (!d.contains("component")) return;
  const std::string typeName = d["component"].is_string() ? d["component"].get<std::string>() : "";
  const ComponentType* type = ComponentRegistry::Global().Find(typeName);
  if (!type) ctx_.Fail("unknown component type '" + typeName + "'");
  Component* component = type->findOn(*target);
  if (!component) ctx_.Fail("'" + target->name() + "' has no component " + typeName);
  // value() returns a temporary; binding it to a const reference keeps it alive to the end of the
  // function.
  const Json& fields = d.value("fields", Json::object());
  if (!fields.is_object()) ctx_.Fail("expected \"fields\" to be an object");
  LoadContext::PathScope at(ctx_, "fields");
  for (const auto& [key, value] : fields.items()) {
    LoadContext::PathScope fieldAt(ctx_, key);
    if (key == "enabled") {
      bool enabled = true;
      FieldCodec<bool>::Read(value, enabled, ctx_);
      component->enabled_ = enabled;
      continue;
    }
    const FieldInfo* field = type->FindField(key);
    if (!field) ctx_.Fail("unknown field '" + key + "' of " + typeName);
    // Fields not listed keep the template's values. The context passed is the including file's,
    // not the template's, whose references were resolved earlier.
    field->read(*component, value, ctx_);
  }
}

// Builds the template afresh for each copy, so copies share no objects, then applies the including
// description on top.
std::unique_ptr<SceneObject> SceneBuilder::BuildTemplateCopy(const Json& d) {
  std::string path;
  {
    LoadContext::PathScope at(ctx_, "template");
    FieldCodec<std::string>::Read(d["template"], path, ctx_);
  }
  // A scene's builder has depth 0 and each nested one adds 1, so builders at depths 0 to 15 may
  // open a template and the one at 16 fails. This ends the recursion of a template that includes
  // itself.
  if (templateDepth_ >= kMaxTemplateDepth) ctx_.Fail("templates nest too deep (a template includes itself?)");
  TemplateRef source;
  try {
    source = engine_.assets().Load<Template>(path);
  } catch (const ContentError& e) {
    LoadContext::PathScope at(ctx_, "template");
    // Rethrown through the outer context so the message names the place that asked for the
    // template as well as the cause.
    ctx_.Fail(std::string("template '") + path + "': " + e.what());
  }
  // The copy's own ids live in a scope of their own.
  std::unique_ptr<SceneObject> copy;
  {
    // Faults found while building the copy are reported against the template's path, and two
    // copies of one template can repeat the same ids.
    LoadContext inner(engine_, source->path());
    SceneBuilder builder(engine_, inner);
    builder.templateDepth_ = templateDepth_ + 1;
    copy = builder.BuildObject(source->root());
    inner.ResolveReferences();
  }
  // Must follow the build: these keys overwrite the template's values, and overrides need its
  // children and components in place.
  ReadObjectKeys(d, *copy, true);
  return copy;
}

// Pass null for settings to ignore them. They are written before the objects are built, so they
// can be filled even when this throws; the roots built so far are then destroyed.
std::vector<std::unique_ptr<SceneObject>> SceneBuilder::BuildScene(Engine& engine, const std::string& file,
                                                                   const Json& root, Json* settings) {
  LoadContext ctx(engine, file);
  if (!root.is_object()) ctx.Fail("a scene file holds one object");
  for (const auto& [key, value] : root.items()) {
    if (key != "objects" && key != "settings" && !IsComment(key)) ctx.Fail("unknown key '" + key + "' of a scene");
  }
  if (settings) *settings = root.value("settings", Json::object());
  const Json& objects = root.value("objects", Json::array());
  if (!objects.is_array()) {
    LoadContext::PathScope at(ctx, "objects");
    ctx.Fail("expected an array of objects");
  }
  std::vector<std::unique_ptr<SceneObject>> roots;
  SceneBuilder builder(engine, ctx);
  LoadContext::PathScope at(ctx, "objects");
  for (size_t i = 0; i < objects.size(); ++i) {
    LoadContext::PathScope item(ctx, i);
    roots.push_back(builder.BuildObject(objects[i]));
  }
  // Waits for the last root, so an object may refer to one that stands later in the file.
  ctx.ResolveReferences();
  return roots;
}

// The same sequence for a file whose top level is a single object. That object may itself be a
// copy of another template.
std::unique_ptr<SceneObject> SceneBuilder::BuildTemplate(Engine& engine, const std::string& file,
                                                         const Json& root) {
  LoadContext ctx(engine, file);
  SceneBuilder builder(engine, ctx);
  auto object = builder.BuildObject(root);
  ctx.ResolveReferences();
  return object;
}

}  // namespace rampline::engine
