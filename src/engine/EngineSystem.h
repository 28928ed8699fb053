#pragma once
// A subsystem the main loop drives besides the components: physics, audio,
// rendering, the framework's frame host. Systems run in the order they were added.
namespace rampline::engine {

class Engine;
class Scene;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // Before input is applied: a window backend pumps its events here. While the
  // application is paused this is all a frame does, so a backend may wait here.
  virtual void PollEvents(Engine& /*engine*/) {}
  // Once per fixed step, after every component's OnPhysicsStep: step the world and
  // deliver contacts and triggers.
  virtual void FixedStep(Engine& /*engine*/, float /*dt*/) {}
  // After frame callbacks, routines and late callbacks, before the late work.
  virtual void LateFrame(Engine& /*engine*/) {}
  virtual void Render(Engine& /*engine*/) {}
  // The application goes to (true) or comes back from (false) the background,
  // before the components hear of it.
  virtual void ApplicationPaused(Engine& /*engine*/, bool /*paused*/) {}
  // The scene is about to lose its objects (its components are disabled next).
  virtual void SceneUnloading(Engine& /*engine*/, Scene& /*scene*/) {}
  virtual void SceneLoaded(Engine& /*engine*/, Scene& /*scene*/) {}
  virtual void Shutdown(Engine& /*engine*/) {}
};

}  // namespace rampline::engine
