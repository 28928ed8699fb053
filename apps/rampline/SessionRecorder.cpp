#include "SessionRecorder.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::cli {
namespace {

// Times are written in full so that the replay reads back the very value the
// recording's frame had, and takes the event in the same frame.
std::string Seconds(double t) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", t);
  return text;
}

std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

const char* ButtonName(int button) {
  switch (button) {
    case 0:
      return "left";
    case 1:
      return "right";
    case 2:
      return "middle";
    default:
      return nullptr;
  }
}

// 64-bit FNV-1a: a change in any byte shows; nothing here is secret.
struct Fnv1a {
  uint64_t hash = 1469598103934665603ull;
  void Add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      hash ^= c;
      hash *= 1099511628211ull;
    }
    // A separator, so that "ab"+"c" and "a"+"bc" differ.
    hash ^= 0xff;
    hash *= 1099511628211ull;
  }
};

std::string FileText(const std::filesystem::path& file) {
  if (file.empty()) return "(none)";
  std::ifstream in(file, std::ios::binary);
  if (!in) return "(absent)";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

SessionRecorder::SessionRecorder(const std::filesystem::path& file, const RecordingStart& start)
    : out_(file, std::ios::binary | std::ios::trunc), width_(start.width), height_(start.height) {
  if (!out_) return;
  out_ << "# A recorded session: replay it with rampline --headless --input-script FILE\n"
       << "#@ seed " << start.seed << "\n"
       << "#@ window " << start.width << "x" << start.height << "\n"
       << "#@ settings " << start.settingsDigest << "\n"
       << "#@ clock " << start.clockStartMs << "\n";
  out_.flush();
}

void SessionRecorder::Attach(engine::Engine& engine) {
  engine_ = &engine;
  engine.input().SetInjectionObserver(
      [this](const engine::Input::Pending& e) { Record(*engine_, e); });
}

void SessionRecorder::Write(engine::Engine& engine, const std::string& event) {
  if (!out_) return;
  out_ << Seconds(engine.time().realtimeSinceStartup()) << ' ' << event << '\n';
}

void SessionRecorder::Record(engine::Engine& engine, const engine::Input::Pending& e) {
  using Kind = engine::Input::Pending::Kind;
  // Script places are pixels from the top-left corner of the recorded screen size; the
  // input model's are from the bottom-left of the window as it is now, which may have
  // been shrunk to fit the display or resized since.
  const double width = std::max(1, engine.screen().width);
  const double height = std::max(1, engine.screen().height);
  const double x = e.position.x * (width_ / width);
  const double y = (height - static_cast<double>(e.position.y)) * (height_ / height);
  const std::string place = Number(x) + " " + Number(y);
  switch (e.kind) {
    case Kind::Key:
      Write(engine, std::string("key ") + (e.down ? "down " : "up ") + e.key);
      break;
    case Kind::Button:
      if (const char* name = ButtonName(e.index)) {
        Write(engine, std::string("mouse ") + (e.down ? "down " : "up ") + name);
      }
      break;
    case Kind::Pointer:
      Write(engine, "mouse move " + place);
      break;
    case Kind::Scroll:
      Write(engine, "scroll " + Number(e.position.x) + " " + Number(e.position.y));
      break;
    case Kind::TouchEvent: {
      const std::string finger = " " + std::to_string(e.index);
      switch (e.phase) {
        case engine::TouchPhase::Began:
          Write(engine, "touch down " + place + finger);
          break;
        case engine::TouchPhase::Moved:
          Write(engine, "touch move " + place + finger);
          break;
        case engine::TouchPhase::Ended:
          Write(engine, "touch up " + place + finger);
          break;
        // Only the engine cancels touches (on a pause), and the replayed pause does it again.
        case engine::TouchPhase::Canceled:
        case engine::TouchPhase::Stationary:
          break;
      }
      break;
    }
  }
}

void SessionRecorder::RecordPress(engine::Engine& engine, const std::string& path) {
  Write(engine, "press " + path);
}

void SessionRecorder::ApplicationPaused(engine::Engine& engine, bool paused) {
  Write(engine, paused ? "pause" : "resume");
  out_.flush();
}

void SessionRecorder::LateFrame(engine::Engine&) {
  // Once a frame, so a crash loses at most the frame it happened in.
  out_.flush();
}

void SessionRecorder::Finish(int64_t frames) {
  if (!out_) return;
  out_ << "#@ frames " << frames << "\n";
  out_.close();
  if (engine_) engine_->input().SetInjectionObserver(nullptr);
}

void SessionRecorder::Shutdown(engine::Engine& engine) {
  engine.input().SetInjectionObserver(nullptr);
  engine_ = nullptr;
  if (out_.is_open()) out_.flush();
}

std::string SettingsDigest(const std::filesystem::path& dataDir,
                           const std::filesystem::path& remoteConfig,
                           const std::string& promoServer, const engine::PreferenceStore& prefs) {
  Fnv1a digest;
  digest.Add(FileText(dataDir / "standins.json"));
  digest.Add(FileText(remoteConfig));
  digest.Add(promoServer);
  std::vector<engine::PrefEntry> entries = prefs.Entries();
  std::sort(entries.begin(), entries.end(),
            [](const engine::PrefEntry& a, const engine::PrefEntry& b) { return a.key < b.key; });
  for (const engine::PrefEntry& e : entries) {
    digest.Add(e.key);
    digest.Add(std::to_string(static_cast<int>(e.type)));
    digest.Add(e.value);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest.hash));
  return text;
}

}  // namespace rampline::cli
