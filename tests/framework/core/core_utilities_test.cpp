// Font fallback, native proxies and the frame host's per-frame work.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"

#include "engine/EngineLog.h"
#include "framework/core/FontUtility.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/GoogleSheetsCache.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/NativeProxyUtility.h"
#include "framework/core/Performance.h"
#include "framework/core/ThreadUtility.h"

using namespace Talvane::Utility;

namespace {

// Checks how text falls back to another font, how proxy objects and the frame host live inside an
// engine, and how the sheet cache and the span timer answer odd input. Evidence comes from log
// subscriptions, which turn log entries into strings, and from small recorders that append a word
// for each event, so that order can be compared as a vector. The default font, the main thread and
// the proxies are reached through static calls, so their state can outlive a test. Tests therefore
// record the main thread before they make an engine or a host, and take back the font or the
// proxies they set.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kOtherFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The subscription holds a pointer to this object, so an instance must stay where it was built.
// Its lifetime is the recording window: warnings logged before the constructor or after the
// destructor are not counted.
struct WarningLines {
  WarningLines() {
    token = rampline::engine::EngineLog::Subscribe([this](const rampline::engine::LogEntry& e) {
      if (e.level == rampline::engine::LogLevel::Warning) lines.push_back(e.message);
    });
  }
  ~WarningLines() { rampline::engine::EngineLog::Unsubscribe(token); }
  std::vector<std::string> lines;
  int token;
};

}  // namespace

TEST(FontUtility, LackingCharacterFallsBackToTheDefaultFontWithOneWarning) {
  auto source = Font::Load(kFont);
  auto fallback = Font::Load(kOtherFont);
  // Both fonts are read from fixed system paths; on a machine without them the test stops here
  // instead of using null fonts below.
  ASSERT_TRUE(source && fallback);
  FontUtility::SetDefaultFont(fallback);
  EXPECT_TRUE(FontUtility::FontHasCharacter(source.get(), u'A'));
  // U+4E2D is a Chinese ideograph that this Latin font has no glyph for, which makes it the
  // trigger for the fallback further down.
  EXPECT_FALSE(FontUtility::FontHasCharacter(source.get(), u'\u4E2D'));
  // The control characters always count as present, even without a font.
  for (char16_t c : {u'\t', u'\n', u'\r', u'\u007F', u'\u00A0', u'\u2019'}) {
    // With a null font there is no glyph table to ask, so a true result has to come from the
    // character itself. The cast prints the code as a number in a failure message.
    EXPECT_TRUE(FontUtility::FontHasCharacter(nullptr, c)) << static_cast<int>(c);
  }
  {
    WarningLines warnings;
    EXPECT_EQ(FontUtility::ValidateText(source, "Hello\t\xF0\x9F\x98\x80 world"), source);
    EXPECT_TRUE(warnings.lines.empty());  // the emoji's surrogate units are skipped
  }
  WarningLines warnings;
  // Both ideographs are missing from the source font, yet one warning is expected, and it names
  // the first: bytes E4 B8 AD decode to U+4E2D, which is 20013 in decimal.
  EXPECT_EQ(FontUtility::ValidateText(source, "ok \xE4\xB8\xAD\xE6\x96\x87"), fallback);
  ASSERT_EQ(warnings.lines.size(), 1u);
  EXPECT_EQ(warnings.lines[0],
            "Unsupported character \xE4\xB8\xAD (20013) in text \"ok \xE4\xB8\xAD\xE6\x96\x87\"");
  // The default font is static state, so it is cleared to keep later tests from falling back to
  // it.
  FontUtility::SetDefaultFont(nullptr);
}

namespace {

class BannerProxy : public NativeProxy {
 public:
  void OnNativeMessage(std::string_view operation, std::string_view argument) override {
    // The views are copied into strings, so the record does not depend on how long the caller
    // keeps its buffers.
    calls.push_back(std::string(operation) + "(" + std::string(argument) + ")");
  }
  std::vector<std::string> calls;
};

// Every notice the host's object receives, in order.
struct HostNotices {
  // All the events write into one list, which lets a test check the order between different
  // events. The two boolean events get a separate word for each value.
  explicit HostNotices(Talvane::FrameHostService& host) {
    host.Updated.Subscribe([this](float) { seen.push_back("frame"); });
    host.LateUpdated.Subscribe([this] { seen.push_back("late"); });
    host.Paused.Subscribe([this](bool p) { seen.push_back(p ? "pause" : "resume"); });
    host.Focused.Subscribe([this](bool f) { seen.push_back(f ? "focus" : "blur"); });
    host.Quitting.Subscribe([this] { seen.push_back("quit"); });
    host.Disabled.Subscribe([this] { seen.push_back("disable"); });
  }
  std::vector<std::string> seen;
};

// Callers declare the engine before the host, so on return the host is destroyed first and the
// engine is still there while it goes.
std::unique_ptr<rampline::engine::Engine> MakeEngine() {
  rampline::engine::EngineConfig config;
  return std::make_unique<rampline::engine::Engine>(std::move(config));
}

}  // namespace

// Proxies are scene objects under one parent that survives scene loads; the native
// side reaches them by object name on the main thread.
TEST(NativeProxyUtility, SameNameGivesTheSameProxyUntilRemoved) {
  ThreadUtility::RecordMainThread();
  // Runs whatever is still queued for the main thread, so that leftovers do not fire during this
  // test's frames.
  ThreadUtility::InvokeAwaitingCallbacks();
  auto engine = MakeEngine();
  BannerProxy* first =
      NativeProxyUtility::GetOrAddNativeProxy<BannerProxy>("core_CrossPromo_banners");
  ASSERT_NE(first, nullptr);
  // The name is the key: a second request under it returns the existing object and adds nothing to
  // the scene.
  EXPECT_EQ(NativeProxyUtility::GetOrAddNativeProxy<BannerProxy>("core_CrossPromo_banners"),
            first);
  EXPECT_EQ(first->Name(), "core_CrossPromo_banners");
  rampline::engine::SceneObject* parent = first->sceneObject().parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->name(), NativeProxyUtility::kParentName);
  EXPECT_EQ(engine->FindObject("NativeProxyParent"), parent);
  EXPECT_TRUE(first->sceneObject().activeInHierarchy());

  // The call is made on the recorded main thread and the result is checked without running a
  // frame, so delivery has to happen inside the call.
  NativeProxyUtility::SendMessage("core_CrossPromo_banners", "OnShown", "42");
  EXPECT_EQ(first->calls, std::vector<std::string>{"OnShown(42)"});
  EXPECT_TRUE(NativeProxyUtility::RemoveNativeProxy<BannerProxy>("core_CrossPromo_banners"));
  // Removal takes effect on the name at once: the second attempt finds nothing and the lookup
  // gives null, although the scene object itself stays until the frame ends.
  EXPECT_FALSE(NativeProxyUtility::RemoveNativeProxy<BannerProxy>("core_CrossPromo_banners"));
  EXPECT_EQ(NativeProxyUtility::GetNativeProxy<BannerProxy>("core_CrossPromo_banners"), nullptr);
  engine->RunFrame(1.0 / 60);  // the removed object goes at the end of the frame
  BannerProxy* again =
      NativeProxyUtility::GetOrAddNativeProxy<BannerProxy>("core_CrossPromo_banners");
  ASSERT_NE(again, nullptr);
  // An empty record shows that this is a new object. Comparing addresses would prove nothing,
  // since freed memory can be reused, and the old pointer must not be followed after the frame.
  EXPECT_TRUE(again->calls.empty());
  EXPECT_EQ(again->sceneObject().parent(), parent);
  NativeProxyUtility::RemoveNativeProxy<BannerProxy>("core_CrossPromo_banners");
}

TEST(NativeProxyUtility, NoEngineGivesNoProxyAndAnUnknownNameIsLogged) {
  ThreadUtility::RecordMainThread();
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(NativeProxyUtility::GetOrAddNativeProxy<BannerProxy>("nobody"), nullptr);
  WarningLines warnings;
  // A message to an unknown name is dropped with one warning that quotes the name; the caller gets
  // no exception.
  NativeProxyUtility::SendMessage("nobody", "OnShown", "");
  ASSERT_EQ(warnings.lines.size(), 1u);
  EXPECT_NE(warnings.lines[0].find("'nobody'"), std::string::npos);
}

TEST(FrameHostService, FrameRunsDueDelayedCallsThenTheMainThreadQueue) {
  ThreadUtility::RecordMainThread();
  Talvane::FrameHostService host;
  host.Initialize();
  EXPECT_FALSE(host.HasHostObject());  // no engine: the owner drives it
  std::vector<std::string> order;
  host.Updated.Subscribe([&order](float) { order.push_back("frame"); });
  host.DelayedCall(0.05f, [&order] { order.push_back("game 0.05"); });
  // The last argument selects real time, so this call counts the second value given to Frame,
  // while the call above counts the first.
  host.DelayedCall(
      0.05f, [&order] { order.push_back("real 0.05"); }, true);
  // Its delay is shorter than the others, so without the cancellation it would be due by the
  // second frame and show up in the list.
  int cancelled = host.DelayedCall(0.01f, [&order] { order.push_back("cancelled"); });
  EXPECT_TRUE(host.CancelDelayedCall(cancelled));
  // Real time reaches 0.06 and passes 0.05, so the real-time call runs, while game time stays at
  // 0. The next frame brings game time to 0.06 and releases the other call. In both frames the
  // Updated event comes first.
  host.Frame(0.0f, 0.06f);  // time scale 0: game time stands still
  host.Frame(0.06f, 0.06f);
  const std::vector<std::string> expected = {"frame", "real 0.05", "frame", "game 0.05"};
  EXPECT_EQ(order, expected);
  host.Deinitialize();
}

// With an engine the host's object drives it and forwards every notice of the loop.
TEST(FrameHostService, HostObjectForwardsEveryNoticeAndSurvivesSceneLoads) {
  ThreadUtility::RecordMainThread();
  auto engine = MakeEngine();
  Talvane::FrameHostService host;
  host.Initialize();
  ASSERT_TRUE(host.HasHostObject());
  HostNotices notices(host);
  bool queued = false;
  // Joining before the frame guarantees that the callback is already queued. It then runs on this
  // thread during RunFrame, so a plain bool is enough.
  std::thread([&queued] {
    ThreadUtility::ExecuteOnMainThread([&queued] { queued = true; });
  }).join();
  engine->RunFrame(1.0 / 60);
  EXPECT_TRUE(queued);
  engine->SetApplicationFocus(false);
  engine->SetApplicationPaused(true);
  engine->SetApplicationPaused(false);
  engine->SetApplicationFocus(true);
  const std::vector<std::string> expected = {"frame", "late", "blur", "pause", "resume", "focus"};
  EXPECT_EQ(notices.seen, expected);

  notices.seen.clear();
  // The notice arrives inside SetActive, without a frame in between.
  host.HostObject()->SetActive(false);
  EXPECT_EQ(notices.seen, std::vector<std::string>{"disable"});
  host.HostObject()->SetActive(true);
  // Drops anything that reactivation reported, so the first entry after the shutdown belongs to
  // the shutdown.
  notices.seen.clear();
  engine->Shutdown();
  // Just the first notice is fixed here; others may follow it.
  EXPECT_EQ(notices.seen.front(), "quit");
}

// Routines run on the host's object; completion only for a routine that ends by
// itself; deinitialisation stops them all and removes the object.
TEST(FrameHostService, RoutinesCompleteOrStopAndGoWithTheHost) {
  ThreadUtility::RecordMainThread();
  auto engine = MakeEngine();
  Talvane::FrameHostService host;
  host.Initialize();
  int frames = 0;
  bool completed = false;
  bool stoppedCompleted = false;
  // A coroutine lambda keeps its captures in the closure object, not in the coroutine. The closure
  // therefore needs a name and must outlive each routine started from it, which a temporary lambda
  // would not.
  auto twoFrames = [&frames]() -> rampline::engine::Routine {
    co_await rampline::engine::NextFrame{};
    ++frames;
    co_await rampline::engine::NextFrame{};
    ++frames;
  };
  auto forever = [&frames]() -> rampline::engine::Routine {
    for (;;) {
      co_await rampline::engine::NextFrame{};
      ++frames;
    }
  };
  auto done = host.StartRoutine(twoFrames(), [&completed] { completed = true; });
  auto stopped = host.StartRoutine(twoFrames(), [&stoppedCompleted] { stoppedCompleted = true; });
  EXPECT_NE(done, 0);
  EXPECT_TRUE(host.StopRoutine(stopped));
  auto endless = host.StartRoutine(forever());
  // The routine waits for two frames, so three are enough for it to end by itself. The stopped one
  // gets the same three frames and must still not report completion.
  for (int i = 0; i < 3; ++i) engine->RunFrame(1.0 / 60);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(stoppedCompleted);
  EXPECT_TRUE(host.IsRoutineRunning(endless));
  host.Deinitialize();
  EXPECT_FALSE(host.IsRoutineRunning(endless));
  // Removal of the host's object is completed by a frame, so one more is run before the lookup by
  // name.
  engine->RunFrame(1.0 / 60);
  EXPECT_EQ(engine->FindObject(Talvane::FrameHostComponent::kObjectName), nullptr);
}

TEST(GoogleSheetsCache, PreferredSheetGuidByNameAndIndex) {
  struct Case {
    const char* json;
    const char* guid;
  };
  // The position of the preferred name picks the GUID at the same position: "b" is at index 1 and
  // gives "2". With a single GUID index 1 does not exist, "A" does not match "a" because case
  // counts, and missing lists match nothing; all three give an empty string.
  const Case cases[] = {
      {R"({"sheetsNames": ["a", "b"], "sheetsGuids": ["1", "2"], "preferredSheet": "b"})", "2"},
      {R"({"sheetsNames": ["a", "b"], "sheetsGuids": ["1"], "preferredSheet": "b"})", ""},
      {R"({"sheetsNames": ["a"], "sheetsGuids": ["1"], "preferredSheet": "A"})", ""},
      {R"({"preferredSheet": "a"})", ""},
  };
  for (const Case& c : cases) {
    auto cache = Talvane::Serialization::Json::DeserializeFromString<GoogleSheetsCache>(c.json);
    EXPECT_EQ(cache.PreferredSheetGuid(), c.guid) << c.json;
  }
}

TEST(Performance, MeasuresOneSpanPerKeyAndReportsMisuse) {
  std::vector<std::string> lines;
  int token = rampline::engine::EngineLog::Subscribe(
      [&lines](const rampline::engine::LogEntry& entry) { lines.push_back(entry.message); });
  Performance::StartExecution("load");
  // The repeated start is refused with a line and the running span goes on. The first end closes
  // the span and frees the key, so the second end finds nothing to close.
  Performance::StartExecution("load");
  Performance::EndExecution("load");
  Performance::EndExecution("load");
  // Unsubscribing comes before the assertions because a failed ASSERT returns at once and would
  // leave the log holding a reference to a dead vector.
  rampline::engine::EngineLog::Unsubscribe(token);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "The key load already is measured. ignoring");
  // The measured time differs from run to run, so the fixed parts of the line are compared and the
  // number is not.
  EXPECT_TRUE(lines[1].starts_with("Execution of load ended. Measured time: ")) << lines[1];
  EXPECT_NE(lines[1].find(" 60FPS frames"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "The key load already not being currently measured. ignoring");
}
