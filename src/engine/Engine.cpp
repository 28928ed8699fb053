/*
 * Runs the game loop and owns the active scene, the scene of objects that survive loads, and the
 * component lists the loop walks. A frame polls events, runs fixed steps, frame callbacks,
 * routines and late callbacks, then lets RunLateWork destroy objects, swap scenes and compact the
 * lists before rendering. Destroy and LoadScene only queue requests for that point. Removed
 * components leave null slots until CompactComponents, which keeps indices steady during a walk.
 * The flags created_, started_ and enableNotified_ change before their callback is sent, so a
 * nested call does not repeat it.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "engine/ComponentRegistry.h"
#include "engine/EngineLog.h"
#include "engine/SceneBuilder.h"

namespace rampline::engine {
namespace {

// Each constructor sets it, so with two engines alive Current() answers the newer one.
Engine* gCurrent = nullptr;
std::atomic<uint64_t> gNextSerial{1};

void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& out) {
  // Parents come before their children and siblings keep their order. The list is a snapshot:
  // objects added by callbacks sent over it are not in it.
  out.push_back(&object);
  for (const auto& child : object.children()) CollectSubtree(*child, out);
}

// Templates are JSON files under content/, named by path without ".json".
void RegisterTemplateLoader() {
  // The initializer of the static runs once per process, so a second engine does not register the
  // loader again.
  static const bool once = [] {
    AssetLoaders::Register<Template>([](const std::string& path, Assets& assets) {
      const std::string file = path + ".json";
      Json root = SceneBuilder::ParseJson(file, assets.ReadText(file));
      if (!root.is_object()) throw ContentError(file, "$", "a template holds one object");
      return std::make_shared<Template>(path, std::move(root));
    });
    return true;
  }();
  (void)once;
}

// SplitMix64 of the seed: a stream unrelated to the gameplay one even for seeds 0, 1, 2.
uint64_t DecorationSeed(uint64_t seed) {
  // The added constant keeps seed 0 from staying 0, since every shift, xor and multiply below
  // would turn 0 into 0 again. Unsigned arithmetic wraps, so large seeds need no special care.
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

Engine::Engine(EngineConfig config)
    : serial_(gNextSerial.fetch_add(1)),
      random_(config.seed),
      decorationRandom_(DecorationSeed(config.seed)),
      prefs_(config.prefs ? std::move(config.prefs) : MakeMemoryPreferenceStore()),
      utc_(config.utcClock ? std::move(config.utcClock) : std::make_unique<SystemUtcClock>()),
      mono_(config.monoClock ? std::move(config.monoClock)
                             : std::make_unique<SteadyMonotonicClock>()),
      assets_(config.contentRoot),
      routines_(time_) {
  RegisterTemplateLoader();
  // An unnamed, empty scene is there from the start, so objects can be created before the first
  // LoadScene.
  activeScene_ = std::make_unique<Scene>("");
  survivors_ = std::make_unique<Scene>("DontDestroyOnLoad");
  gCurrent = this;
}

Engine::~Engine() {
  // Does nothing when Shutdown already ran. The check below leaves gCurrent alone when a newer
  // engine has taken its place.
  Shutdown();
  if (gCurrent == this) gCurrent = nullptr;
}

Engine* Engine::Current() { return gCurrent; }

// ---------------------------------------------------------------------------
// Component bookkeeping

size_t Engine::NewTypeSlot() {
  // One counter for the whole process: calls give 0, 1, 2 and so on, without repeats across
  // threads.
  static std::atomic<size_t> next{0};
  return next++;
}

// Puts the component in live_, in every callback list and in each type index that matches it. Its
// slots are stored on the component, so most removals need no search. New entries go to the end,
// past the count that a running walk took at its start.
void Engine::RegisterComponent(Component& component) {
  NoteMayStart();
  component.liveIndex_ = live_.size();
  live_.push_back(&component);
  for (size_t list = 0; list < Component::kCallbackLists; ++list) {
    component.callbackSlot_[list] = callbacks_[list].size();
    callbacks_[list].push_back(&component);
  }
  for (const auto& index : typeIndex_) {
    if (index && index->matches(component)) index->items.push_back(&component);
  }
}

// Nulls slots instead of erasing them, so a walk in progress keeps its indices. Each slot must
// still hold this component before it is cleared, or an outdated index could wipe another
// component's entry.
void Engine::ForgetComponent(Component& component) {
  if (component.liveIndex_ < live_.size() && live_[component.liveIndex_] == &component) {
    live_[component.liveIndex_] = nullptr;
    liveHasHoles_ = true;
  }
  component.liveIndex_ = static_cast<size_t>(-1);
  for (size_t list = 0; list < Component::kCallbackLists; ++list) {
    const size_t slot = component.callbackSlot_[list];
    if (slot < callbacks_[list].size() && callbacks_[list][slot] == &component) {
      DropCallback(list, slot);
    }
  }
  for (const auto& index : typeIndex_) {
    if (!index || !index->matches(component)) continue;
    // Type indexes store no slot on the component, so it is searched for, beginning at the newest
    // entries.
    auto it = std::find(index->items.rbegin(), index->items.rend(), &component);
    if (it != index->items.rend()) {
      *it = nullptr;
      index->hasHoles = true;
    }
  }
}

void Engine::DropCallback(size_t list, size_t slot) {
  Component* c = callbacks_[list][slot];
  // As a size_t, -1 is larger than any list size, so ForgetComponent later passes over this list.
  c->callbackSlot_[list] = static_cast<size_t>(-1);
  callbacks_[list][slot] = nullptr;
  callbackHoles_[list] = true;
}

int Engine::componentCount() const {
  return static_cast<int>(
      std::count_if(live_.begin(), live_.end(), [](Component* c) { return c; }));
}

// Closes the null slots and renumbers the rest: [A, null, C] becomes [A, C] and C's index goes
// from 2 to 1. Entries move, so it must not run while a list is being walked.
void Engine::CompactComponents() {
  if (liveHasHoles_) {
    std::erase(live_, nullptr);
    for (size_t i = 0; i < live_.size(); ++i) live_[i]->liveIndex_ = i;
    liveHasHoles_ = false;
  }
  for (size_t list = 0; list < Component::kCallbackLists; ++list) {
    if (!callbackHoles_[list]) continue;
    std::erase(callbacks_[list], nullptr);
    for (size_t i = 0; i < callbacks_[list].size(); ++i)
      callbacks_[list][i]->callbackSlot_[list] = i;
    callbackHoles_[list] = false;
  }
  for (const auto& index : typeIndex_) {
    if (!index || !index->hasHoles) continue;
    std::erase(index->items, nullptr);
    index->hasHoles = false;
  }
}

namespace {

// IsActiveAndEnabled, inline for the loop's walks.
bool Runs(const Component& c, const SceneObject& owner) {
  // created_ is left out because ForEachCallback and StartPending test it before they call this.
  return c.enabled() && !c.IsDestroyRequested() && owner.activeInHierarchy();
}

}  // namespace

// Walks one list in registration order. A disabled or inactive component is skipped but keeps its
// slot, so its callbacks resume once it runs again.
template <class F>
void Engine::ForEachCallback(size_t list, uint8_t unusedBit, F&& call) {
  // Components added during the walk wait for the next one.
  std::vector<Component*>& callers = callbacks_[list];
  const size_t count = callers.size();
  // Goes by index, not iterator, since a callback that adds a component may make the vector
  // reallocate.
  for (size_t i = 0; i < count; ++i) {
    Component* c = callers[i];
    if (!c || !c->started_ || !c->created_ || !Runs(*c, *c->owner_)) continue;
    call(*c);
    // The default callback ran: this component never needs it.
    if (callers[i] == c && (c->unusedCallbacks_ & unusedBit)) DropCallback(list, i);
  }
}

// Expects the active flags of the subtree to be up to date. It serves first and repeated
// activations alike: a component already created skips OnCreate and gets just OnEnable, if it is
// enabled and was not yet told.
void Engine::ActivateSubtree(SceneObject& object) {
  NoteMayStart();
  // Every component first learns it exists, then the enabled ones hear that they
  // are enabled: so OnEnable may use what another component made in OnCreate.
  std::vector<SceneObject*> objects;
  CollectSubtree(object, objects);
  std::vector<Handle<Component>> toEnable;
  for (SceneObject* o : objects) {
    if (!o->activeInHierarchy() || o->IsDestroyRequested()) continue;
    // The size is read again on each pass, since an OnCreate may add components to this object.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.IsDestroyRequested()) continue;
      if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
      }
      toEnable.emplace_back(&c);
    }
  }
  for (const auto& handle : toEnable) {
    // An earlier OnEnable may have destroyed, disabled or deactivated this component, so its state
    // is asked again.
    Component* c = handle.get();
    if (!c || c->IsDestroyRequested() || !c->sceneObject().activeInHierarchy()) continue;
    if (c->enabled_ && !c->enableNotified_) {
      c->enableNotified_ = true;
      c->OnEnable();
    }
  }
}

// Call it after the active flags were updated, because objects still marked active are passed
// over. created_ stays set, so a later activation sends OnEnable without a second OnCreate.
void Engine::DeactivateSubtree(SceneObject& object) {
  std::vector<SceneObject*> objects;
  CollectSubtree(object, objects);
  for (SceneObject* o : objects) {
    if (o->activeInHierarchy()) continue;
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.OnDisable();
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Objects

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  // Taken before ownership moves into the list of the parent or the scene.
  SceneObject* raw = object.get();
  if (parent) {
    raw->parent_ = parent;
    raw->transform_.InvalidateWorld();
    parent->children_.push_back(std::move(object));
    raw->UpdateActiveInHierarchy(parent->activeInHierarchy());
  } else {
    raw->scene_ = activeScene_.get();
    activeScene_->roots_.push_back(std::move(object));
    raw->UpdateActiveInHierarchy(true);
  }
  return raw;
}

// Builds a new copy from the template's JSON on each call. A content fault is logged and answered
// with null, so callers must check the result.
SceneObject* Engine::Instantiate(const Template& source, SceneObject* parent) {
  std::unique_ptr<SceneObject> copy;
  try {
    copy = SceneBuilder::BuildTemplate(*this, source.path() + ".json", source.root());
  } catch (const ContentError& e) {
    EngineLog::Error(std::string("cannot instantiate: ") + e.what());
    return nullptr;
  }
  SceneObject* raw = copy.get();
  if (parent) {
    raw->parent_ = parent;
    raw->transform_.InvalidateWorld();
    parent->children_.push_back(std::move(copy));
    raw->UpdateActiveInHierarchy(parent->activeInHierarchy());
  } else {
    AdoptRoot(std::move(copy), *activeScene_);
  }
  // Activation comes after parenting, so OnCreate already sees the parent. Under an inactive
  // parent no callback is sent here.
  if (raw->activeInHierarchy()) ActivateSubtree(*raw);
  return raw;
}

SceneObject* Engine::Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                                 SceneObject* parent) {
  std::unique_ptr<SceneObject> copy;
  try {
    copy = SceneBuilder::BuildTemplate(*this, source.path() + ".json", source.root());
  } catch (const ContentError& e) {
    EngineLog::Error(std::string("cannot instantiate: ") + e.what());
    return nullptr;
  }
  SceneObject* raw = copy.get();
  if (parent) {
    raw->parent_ = parent;
    raw->transform_.InvalidateWorld();
    parent->children_.push_back(std::move(copy));
    raw->UpdateActiveInHierarchy(parent->activeInHierarchy());
  } else {
    AdoptRoot(std::move(copy), *activeScene_);
  }
  // Set after parenting and before activation, so OnCreate and OnEnable already see the requested
  // pose.
  raw->transform().SetPositionAndRotation(position, rotation);
  if (raw->activeInHierarchy()) ActivateSubtree(*raw);
  return raw;
}

// Gives a parentless object to a scene and refreshes its active flags, but sends no callbacks. The
// caller activates it afterwards, which lets SwapScene adopt all roots first.
void Engine::AdoptRoot(std::unique_ptr<SceneObject> root, Scene& scene) {
  SceneObject* raw = root.get();
  raw->parent_ = nullptr;
  raw->transform_.InvalidateWorld();
  raw->scene_ = &scene;
  scene.roots_.push_back(std::move(root));
  raw->UpdateActiveInHierarchy(true);
}

// Marks at once and frees later: a marked object gets no more loop callbacks, and ProcessDestroys
// removes it. Null and repeated requests are ignored.
void Engine::Destroy(SceneObject* object, float delay, bool unscaled) {
  if (!object || object->IsDestroyRequested()) return;
  if (delay > 0.f) {
    const double now = unscaled ? time_.unscaledTime() : time_.time();
    // At time 10.0 a delay of 0.5 falls due at 10.5. Until then the object is not marked and goes
    // on running.
    delayed_.push_back(DelayedDestroy{object, nullptr, now + delay, unscaled});
    return;
  }
  object->MarkSubtreeDestroyRequested();
  destroyQueue_.emplace_back(object);
}

// Takes only this component; its object and the other components stay. The delay counts scaled
// time.
void Engine::Destroy(Component* component, float delay) {
  if (!component || component->IsDestroyRequested()) return;
  if (delay > 0.f) {
    delayed_.push_back(DelayedDestroy{nullptr, component, time_.time() + delay, false});
    return;
  }
  component->MarkDestroyRequested();
  componentDestroyQueue_.emplace_back(component);
}

void Engine::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  // Only roots sit in a scene's list, so a child is detached first.
  if (object->parent()) object->SetParent(nullptr, true);
  object->survivesSceneLoad_ = true;
  Scene* from = object->scene_;
  if (!from || from == survivors_.get()) return;
  auto it = std::find_if(from->roots_.begin(), from->roots_.end(),
                         [object](const auto& p) { return p.get() == object; });
  if (it == from->roots_.end()) return;
  // Ownership moves out before the erase, which would otherwise delete the object. No callbacks
  // are sent, since the object just changes scene.
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from->roots_.erase(it);
  owned->scene_ = survivors_.get();
  survivors_->roots_.push_back(std::move(owned));
}

// Unlike DeactivateSubtree this ignores the active flags, because the whole subtree is going away.
void Engine::NotifyDisable(SceneObject& object) {
  std::vector<SceneObject*> objects;
  CollectSubtree(object, objects);
  for (SceneObject* o : objects) {
    for (auto& c : o->components_) {
      if (c->enableNotified_) {
        c->enableNotified_ = false;
        c->OnDisable();
      }
    }
  }
}

// A component that never got OnCreate gets no OnDestroy. Nothing is freed here, so handlers can
// still reach the rest of the subtree.
void Engine::NotifyDestroy(SceneObject& object) {
  std::vector<SceneObject*> objects;
  CollectSubtree(object, objects);
  for (SceneObject* o : objects) {
    o->MarkDestroyRequested();
    for (auto& c : o->components_) {
      c->MarkDestroyRequested();
      if (c->created_) {
        c->created_ = false;  // no second OnDestroy
        c->OnDestroy();
      }
    }
  }
}

// The subtree hears OnDisable throughout before OnDestroy starts. The erase then deletes the
// object with its children, so the reference is dead afterwards.
void Engine::DestroyNow(SceneObject& object) {
  NotifyDisable(object);
  NotifyDestroy(object);
  if (SceneObject* parent = object.parent_) {
    std::erase_if(parent->children_, [&object](const auto& p) { return p.get() == &object; });
  } else if (Scene* scene = object.scene_) {
    std::erase_if(scene->roots_, [&object](const auto& p) { return p.get() == &object; });
  }
}

void Engine::DestroyComponentNow(Component& component) {
  if (component.enableNotified_) {
    component.enableNotified_ = false;
    component.OnDisable();
  }
  if (component.created_) {
    component.created_ = false;
    component.OnDestroy();
  }
  // The owner is fetched and the engine's raw pointers are dropped before the erase, which deletes
  // the component.
  SceneObject& owner = component.sceneObject();
  ForgetComponent(component);
  std::erase_if(owner.components_, [&component](const auto& p) { return p.get() == &component; });
  ++owner.componentsVersion_;
}

void Engine::ProcessDestroys() {
  // Due delayed destroys join the queue.
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    const double now = it->unscaled ? time_.unscaledTime() : time_.time();
    // The 1e-6 forgives rounding: an entry due at 10.5 is taken at 10.4999995. Each entry is
    // compared with the clock it was made with.
    if (now + 1e-6 >= it->due) {
      DelayedDestroy d = *it;
      it = delayed_.erase(it);
      if (SceneObject* o = d.object.get()) {
        o->MarkSubtreeDestroyRequested();
        destroyQueue_.emplace_back(o);
      } else if (Component* c = d.component.get()) {
        c->MarkDestroyRequested();
        componentDestroyQueue_.emplace_back(c);
      }
    } else {
      ++it;
    }
  }
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // The queue is moved out first, since an OnDestroy may append to it during the walk. What it
    // adds is taken in the next round.
    auto components = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (auto& handle : components) {
      if (Component* c = handle.get()) DestroyComponentNow(*c);
    }
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& handle : objects) {
      // The handle may be empty by now, when an earlier destroy in this list removed the parent.
      if (SceneObject* o = handle.get()) DestroyNow(*o);
    }
  }
}

// ---------------------------------------------------------------------------
// Scenes

bool Engine::SceneExists(std::string_view name) const {
  // "Main" looks for scenes/Main.json. An empty name or one with a slash is refused before the
  // file is looked for.
  return !name.empty() && name.find('/') == std::string_view::npos &&
         assets_.Exists("scenes/" + std::string(name) + ".json");
}

// Only queues the load; SwapScene does the work. A missing scene gives an operation that is
// already done and failed, and leaves an earlier pending request in place.
std::shared_ptr<SceneLoadOperation> Engine::LoadScene(const std::string& name) {
  auto op = std::make_shared<SceneLoadOperation>();
  op->sceneName = name;
  if (!SceneExists(name)) {
    EngineLog::Error("scene '" + name + "' does not exist (no file " +
                     (assets_.root() / ("scenes/" + name + ".json")).string() + "); staying in '" +
                     activeSceneName() + "'");
    op->failed = true;
    op->isDone = true;
    sceneLoadFailed.Raise(name);
    return op;
  }
  if (pendingLoad_) {
    pendingLoad_->failed = true;  // superseded by the newer request
    pendingLoad_->isDone = true;
  }
  pendingLoad_ = op;
  return op;
}

// Swaps at once instead of in RunLateWork, so after a successful load pointers to the old scene's
// objects are dead when this returns.
bool Engine::LoadSceneNow(const std::string& name) {
  auto op = LoadScene(name);
  // Done right after the request means the scene does not exist.
  if (op->isDone) return false;
  SwapScene();
  return !op->failed;
}

// All roots hear OnDisable before the first OnDestroy, and nothing is deleted until both rounds
// are over.
void Engine::UnloadScene(Scene& scene) {
  for (auto& root : scene.roots_) NotifyDisable(*root);
  for (auto& root : scene.roots_) NotifyDestroy(*root);
  scene.roots_.clear();
}

void Engine::SwapScene() {
  if (!pendingLoad_) return;
  // Taken out first, so a LoadScene called by a callback during the swap becomes a request for the
  // next one and does not mark this operation as superseded.
  std::shared_ptr<SceneLoadOperation> op = std::move(pendingLoad_);
  pendingLoad_.reset();
  const std::string file = "scenes/" + op->sceneName + ".json";
  std::vector<std::unique_ptr<SceneObject>> roots;
  Json settings;
  // The new objects are built before the old scene is touched, so a content fault leaves the
  // current scene running.
  try {
    Json root = SceneBuilder::ParseJson(file, assets_.ReadText(file));
    roots = SceneBuilder::BuildScene(*this, file, root, &settings);
  } catch (const ContentError& e) {
    EngineLog::Error(std::string("scene not loaded: ") + e.what());
    op->failed = true;
    op->isDone = true;
    sceneLoadFailed.Raise(op->sceneName);
    return;
  }
  // Systems are told while the old scene's objects still exist.
  ForEachSystem([&](EngineSystem& s) { s.SceneUnloading(*this, *activeScene_); });
  UnloadScene(*activeScene_);
  auto scene = std::make_unique<Scene>(op->sceneName);
  scene->settings_ = std::move(settings);
  activeScene_ = std::move(scene);
  // Raw pointers stay usable after AdoptRoot takes ownership. They also limit the activation below
  // to the new roots, so survivors are not activated again.
  std::vector<SceneObject*> placed;
  for (auto& root : roots) {
    placed.push_back(root.get());
    AdoptRoot(std::move(root), *activeScene_);
  }
  // One activation over the whole scene: every OnCreate before any OnEnable.
  std::vector<Handle<Component>> toEnable;
  for (SceneObject* root : placed) {
    std::vector<SceneObject*> objects;
    CollectSubtree(*root, objects);
    for (SceneObject* o : objects) {
      if (!o->activeInHierarchy()) continue;
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component& c = *o->components_[i];
        // A callback earlier in this walk may have created the component already; it is then not
        // created a second time.
        if (c.IsDestroyRequested() || c.created_) continue;
        NoteMayStart();
        c.created_ = true;
        c.OnCreate();
        toEnable.emplace_back(&c);
      }
    }
  }
  for (const auto& handle : toEnable) {
    Component* c = handle.get();
    if (!c || c->IsDestroyRequested() || !c->sceneObject().activeInHierarchy()) continue;
    if (c->enabled_ && !c->enableNotified_) {
      c->enableNotified_ = true;
      c->OnEnable();
    }
  }
  // Comes after every OnEnable, so whoever sees isDone or hears sceneLoaded finds the scene's
  // active objects set up.
  ForEachSystem([&](EngineSystem& s) { s.SceneLoaded(*this, *activeScene_); });
  op->isDone = true;
  sceneLoaded.Raise(op->sceneName);
}

// Visits the active scene, then the survivors. The count is taken beforehand, so roots added by
// visit are left out, and the second bound covers roots it removes.
void Engine::ForEachRoot(const std::function<void(SceneObject&)>& visit) {
  for (Scene* scene : {activeScene_.get(), survivors_.get()}) {
    const size_t count = scene->roots_.size();
    for (size_t i = 0; i < count && i < scene->roots_.size(); ++i) {
      SceneObject& root = *scene->roots_[i];
      if (!root.IsDestroyRequested()) visit(root);
    }
  }
}

// The first match wins, in the order of ForEachRoot. An inactive root is skipped with its whole
// subtree unless includeInactive is set.
SceneObject* Engine::FindObject(std::string_view name, bool includeInactive) {
  SceneObject* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    if (found || (!includeInactive && !root.activeInHierarchy())) return;
    if (root.name() == name) {
      found = &root;
    } else {
      found = root.FindDeep(name, includeInactive);
    }
  });
  return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    // Returning here leaves out the children as well.
    if (!o.activeInHierarchy() || o.IsDestroyRequested()) return;
    if (o.CompareTag(tag)) out.push_back(&o);
    for (const auto& child : o.children()) walk(*child);
  };
  ForEachRoot(walk);
  return out;
}

SceneObject* Engine::FindWithTag(std::string_view tag) {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

SceneObject* Engine::FindByPath(std::string_view path) {
  // "Car/Wheel/Rim" splits at 3 into the root "Car" and the rest "Wheel/Rim"; without a slash the
  // whole text is the root name. When one "Car" lacks the rest, the next root of that name is
  // tried. Inactive roots count too.
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  SceneObject* found = nullptr;
  ForEachRoot([&](SceneObject& root) {
    if (found || root.name() != rootName) return;
    found = slash == std::string_view::npos ? &root : root.Find(path.substr(slash + 1));
  });
  return found;
}

// ---------------------------------------------------------------------------
// The loop

void Engine::StartPending() {
  if (startScannedEpoch_ == startEpoch_) return;
  // Stored before the walk, so a change of startEpoch_ made inside an OnFirstFrame leaves the two
  // unequal and the next call scans again.
  startScannedEpoch_ = startEpoch_;
  std::vector<Component*>& pending = callbacks_[kUnstartedList];
  const size_t count = pending.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = pending[i];
    if (!c || !c->created_ || !Runs(*c, *c->owner_)) continue;
    c->started_ = true;
    DropCallback(kUnstartedList, i);
    c->OnFirstFrame();
  }
}

// Each step starts pending components, so one made during step 1 gets OnFirstFrame before its
// first physics step in step 2. Components run before the systems, so what they set counts in the
// same step.
void Engine::RunFixedSteps(int steps) {
  for (int i = 0; i < steps; ++i) {
    time_.BeginFixedStep();
    StartPending();
    ForEachCallback(kStepList, Component::kCallsStep, [](Component& c) { c.OnPhysicsStep(); });
    ForEachSystem([&](EngineSystem& s) { s.FixedStep(*this, Time::kFixedDeltaTime); });
    time_.EndFixedStep();
  }
}

void Engine::RunFrame(double realDeltaSeconds) {
  if (shutDown_) return;
  using Clock = std::chrono::steady_clock;
  auto mark = Clock::now();
  const auto start = mark;
  // Milliseconds since the last mark, moving the mark on.
  auto lap = [&mark] {
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
  };
  // PollEvents may change paused_, so the earlier value is kept for the test below.
  const bool wasPaused = paused_;
  ForEachSystem([&](EngineSystem& s) { s.PollEvents(*this); });
  // In the background the game is frozen, as a phone freezes it: only events are
  // pumped, so that the resume can come. The frame in which it comes is still time
  // spent away, so nothing that counts time sees the pause either.
  if (wasPaused || paused_) {
    time_.PassPausedFrame(realDeltaSeconds);
    return;
  }
  FrameTimings timings;
  timings.events = lap();
  // Time goes first, because input needs the new unscaled delta and the physics needs the number
  // of steps.
  const int steps = time_.BeginFrame(realDeltaSeconds);
  input_.BeginFrame(time_.unscaledDeltaTime());
  RunFixedSteps(steps);
  timings.physics = lap();
  // A frame may have no fixed step, so new components are started here too, before their first
  // OnFrame.
  StartPending();
  ForEachCallback(kFrameList, Component::kCallsFrame, [](Component& c) { c.OnFrame(); });
  routines_.RunFramePhase();
  ForEachCallback(kLateFrameList, Component::kCallsLateFrame,
                  [](Component& c) { c.OnLateFrame(); });
  timings.scripts = lap();
  ForEachSystem([&](EngineSystem& s) { s.LateFrame(*this); });
  RunLateWork();
  timings.late = lap();
  ForEachSystem([&](EngineSystem& s) { s.Render(*this); });
  timings.render = lap();
  routines_.RunEndOfFramePhase();
  // Routines run in two places, so this second share is added to scripts. The total ends at this
  // last mark and so matches the sum of the parts.
  timings.scripts += lap();
  timings.total = std::chrono::duration<double, std::milli>(mark - start).count();
  timings_ = timings;
}

// The first pass removes what the frame destroyed, the second what callbacks during the swap asked
// to destroy. Compacting comes last, when the walks over the lists have ended.
void Engine::RunLateWork() {
  ProcessDestroys();
  SwapScene();
  ProcessDestroys();
  CompactComponents();
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  // Keeps a press made before the pause from lasting into the resume.
  if (paused) input_.ReleaseAll();
  ForEachSystem([&](EngineSystem& s) { s.ApplicationPaused(*this, paused); });
  const size_t count = live_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i];
    if (c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
  // The process may be killed in the background: what the player earned, and what
  // the pause notices wrote, is written now.
  if (paused) prefs_->Save();
}

// Tells components of a pause without freezing the loop: paused_, the input and the systems are
// left alone, and a repeated value is sent again.
void Engine::NotifyApplicationPause(bool paused) {
  if (paused) prefs_->Save();
  const size_t count = live_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i];
    if (c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
  }
}

void Engine::SetApplicationFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  const size_t count = live_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i];
    if (c && c->IsActiveAndEnabled()) c->OnApplicationFocus(focused);
  }
}

// Components hear OnApplicationQuit while both scenes are whole, then OnDisable and OnDestroy.
// Preferences are saved after that and after the systems' shutdown, so what those handlers write
// is kept. A second call does nothing.
void Engine::Shutdown() {
  if (shutDown_) return;
  const size_t count = live_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = live_[i];
    if (c && c->created_ && !c->IsDestroyRequested()) c->OnApplicationQuit();
  }
  ForEachSystem([&](EngineSystem& s) { s.SceneUnloading(*this, *activeScene_); });
  UnloadScene(*activeScene_);
  UnloadScene(*survivors_);
  routines_.StopAll();
  ForEachSystem([&](EngineSystem& s) { s.Shutdown(*this); });
  prefs_->Save();
  destroyQueue_.clear();
  componentDestroyQueue_.clear();
  delayed_.clear();
  shutDown_ = true;
  // Cleared last, since the notices above still go through the systems.
  systems_.clear();
}

}  // namespace rampline::engine
