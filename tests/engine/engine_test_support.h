#pragma once
// A small world for engine tests: a scratch content folder to write scene and
// template files into, an engine on a memory store, and a recorder component
// that logs its callbacks.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::engine::testing {

class ScratchContent {
 public:
  ScratchContent() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rampline-content-XXXXXX").string();
    if (mkdtemp(pattern.data())) root_ = pattern;
    std::filesystem::create_directories(root_ / "scenes");
  }
  ~ScratchContent() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  ScratchContent(const ScratchContent&) = delete;
  ScratchContent& operator=(const ScratchContent&) = delete;
  const std::filesystem::path& root() const { return root_; }
  void Write(const std::string& relative, const std::string& text) const {
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  std::filesystem::path root_;
};

// Every callback of every Recorder lands in one shared log as "name:Callback".
struct CallLog {
  std::vector<std::string> lines;
  void Clear() { lines.clear(); }
};

class Recorder : public Component {
 public:
  static CallLog* log;
  std::string label = "r";
  int frames = 0;
  int steps = 0;
  Handle<SceneObject> other;  // a reference set from content

  void OnCreate() override { Add("OnCreate"); }
  void OnEnable() override { Add("OnEnable"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnFirstFrame() override { Add("OnFirstFrame"); }
  void OnFrame() override {
    ++frames;
    Add("OnFrame");
  }
  void OnPhysicsStep() override {
    ++steps;
    Add("OnPhysicsStep");
  }
  void OnDestroy() override { Add("OnDestroy"); }
  void Ping() { Add("Ping"); }
  void Say(std::string word) { Add("Say " + word); }

 private:
  void Add(const std::string& what) {
    if (log) log->lines.push_back(label + ":" + what);
  }
};

inline void RegisterRecorder() {
  ComponentRegistry::Global()
      .Register<Recorder>("Recorder")
      .Field("label", &Recorder::label)
      .Field("other", &Recorder::other)
      .Method("Ping", &Recorder::Ping)
      .Method("Say", &Recorder::Say);
}

inline std::unique_ptr<Engine> MakeEngine(const std::filesystem::path& content, uint64_t seed = 1) {
  RegisterRecorder();
  EngineConfig config;
  config.contentRoot = content;
  config.prefs = MakeMemoryPreferenceStore();
  config.seed = seed;
  return std::make_unique<Engine>(std::move(config));
}

constexpr double kFrame = 1.0 / 60.0;

// Collects the error lines of the engine log while alive.
class LogCapture {
 public:
  LogCapture()
      : token_(EngineLog::Subscribe([this](const LogEntry& e) {
          if (e.level == LogLevel::Error) errors.push_back(e.message);
        })) {}
  ~LogCapture() { EngineLog::Unsubscribe(token_); }
  std::vector<std::string> errors;

 private:
  int token_;
};

}  // namespace rampline::engine::testing
