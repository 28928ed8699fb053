// The exception policy, the property tree's misuse reports and the semaphore.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/core/Exceptions.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/PropertyTree.h"
#include "framework/core/Semaphore.h"

using Talvane::Exceptions;
using Talvane::PropertyTree;

namespace {

// The engine's error lines while alive.
struct ErrorLines {
  // The handler captures this, so the object must stay where it is while subscribed; the
  // destructor ends the subscription before lines is destroyed.
  ErrorLines() {
    token = rampline::engine::EngineLog::Subscribe([this](const rampline::engine::LogEntry& e) {
      // Other levels are skipped, so the tests can compare the collected lines exactly.
      if (e.level == rampline::engine::LogLevel::Error) lines.push_back(e.message);
    });
  }
  ~ErrorLines() { rampline::engine::EngineLog::Unsubscribe(token); }
  std::vector<std::string> lines;
  int token;
};

}  // namespace

TEST(ExceptionPolicy, DiagnosticsSwitchDecidesBetweenThrowingAndLogging) {
  struct Case {
    const char* document;
    bool throws;
  };
  // The value is read without regard to case ("False", "TRUE"), and a document that lacks the
  // property counts as true.
  for (const Case& c :
       {Case{R"({"throwExceptions": "False"})", false},
        Case{R"({"throwExceptions": "TRUE"})", true}, Case{R"({"other": "x"})", true}}) {
    auto tree = Talvane::Serialization::Json::GetPropertyTreeFromJson(c.document);
    Exceptions::Initialize(tree);
    ErrorLines errors;
    bool thrown = false;
    try {
      // With the switch off this call returns normally and execution goes on, so callers of Throw
      // need a sensible path after it.
      Exceptions::Throw(Talvane::InvalidOperationException("broken"));
    } catch (const Talvane::InvalidOperationException&) {
      thrown = true;
    }
    EXPECT_EQ(thrown, c.throws) << c.document;
    // An exception is either thrown or logged, not both: a thrown one leaves no error line.
    EXPECT_EQ(errors.lines, c.throws
                                ? std::vector<std::string>{}
                                : std::vector<std::string>{"Exception has not been thrown! broken"})
        << c.document;
  }
  // The policy follows later changes of the bound property.
  auto tree =
      Talvane::Serialization::Json::GetPropertyTreeFromJson(R"({"throwExceptions": "true"})");
  Exceptions::Initialize(tree);
  // Only the tree changes here. Initialize is not called again, so the policy must be following
  // the bound property itself.
  tree->AddOrUpdateProperty("throwExceptions", "false");
  EXPECT_FALSE(Exceptions::ThrowExceptions());
  // Without a tree the policy falls back to throwing.
  Exceptions::Initialize(nullptr);
  EXPECT_TRUE(Exceptions::ThrowExceptions());
  // The switch is static and outlives the test, so it is set back to logging as the other tests
  // here do.
  Exceptions::SetThrowExceptions(false);
}

TEST(PropertyTree, PathsDuplicatesAndMerging) {
  Exceptions::SetThrowExceptions(true);
  PropertyTree tree;
  // Adding by path creates the trees "a" and "a/b" on the way.
  tree.AddProperty("a/b/c", "1");
  EXPECT_EQ(tree.GetProperty("a/b/c", "none"), "1");
  EXPECT_EQ(tree.GetProperty("a/x", "none"), "none");
  try {
    tree.AddProperty("a/b/c", "2");
    FAIL() << "duplicate accepted";
  } catch (const Talvane::ArgumentException& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "A property with the same key 'a/b/c' already exists in the property tree. Consider "
              "using AddOrUpdateProperty method if you want different behaviour.");
  }
  EXPECT_THROW(tree.AddProperty("", "x"), Talvane::ArgumentNullException);
  Exceptions::SetThrowExceptions(false);

  auto patch = Talvane::Serialization::Json::GetPropertyTreeFromJson(
      R"({"a": {"b": {"c": "3", "d": "4"}}, "list": [1, 2]})");
  int changes = 0;
  // The handler sits on the property object itself. It still fires after the merge because Update
  // changes that object's value instead of replacing the object.
  tree.GetProperty("a/b/c")->ValueChanged.Subscribe([&changes](const std::string&) { ++changes; });
  // The result tells whether anything changed: c goes from "1" to "3" and d and list are new. The
  // second call finds all of it in place, which is why changes stays at 1.
  EXPECT_TRUE(tree.Update(*patch));
  EXPECT_FALSE(tree.Update(*patch));  // nothing new the second time
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tree.GetProperty("a/b/d", ""), "4");
  // An array is replaced as a whole, never merged element by element.
  tree.Update(*Talvane::Serialization::Json::GetPropertyTreeFromJson(R"({"list": [9]})"));
  ASSERT_NE(tree.GetPropertyTree("list"), nullptr);
  // Merging by index would give [9, 2] with a count of 2; replacing the array leaves the single 9.
  EXPECT_EQ(tree.GetPropertyTree("list")->Count(), 1u);
  EXPECT_TRUE(tree.GetPropertyTree("list")->HasSequentialLayout());
}

// A path with an empty segment is refused as a whole and leaves no half-made tree behind
// (a document's member names are never paths: see the JSON record tests).
TEST(PropertyTree, EmptyPathSegmentIsRefused) {
  // The empty segment comes after a new name, directly below the existing tree, and at the very
  // end of the path.
  for (const char* path : {"logger/x//y", "logger//y/z", "logger/x/"}) {
    SCOPED_TRACE(path);
    Exceptions::SetThrowExceptions(false);
    PropertyTree tree;
    tree.GetOrAddPropertyTree("logger");
    tree.AddOrUpdateProperty(path, "1");
    EXPECT_FALSE(tree.HasProperty(path));
    // "x" stands before the empty segment in two of the paths, so adding segments one at a time
    // would have left it behind. The path must be checked before anything is created.
    EXPECT_EQ(tree.GetPropertyTree("logger/x"), nullptr);
    EXPECT_EQ(tree.GetPropertyTree("logger")->Count(), 0u);
    Exceptions::SetThrowExceptions(true);
    // The refusal is the same in both modes; only the way it is reported changes with the switch.
    EXPECT_THROW(tree.AddOrUpdateProperty(path, "1"), Talvane::ArgumentException);
  }
  Exceptions::SetThrowExceptions(false);
}

// The events mark the edges and not each call: the value runs 1, 2, 1, 0, with Locked raised at
// the first step and Unlocked at the last.
TEST(Semaphore, CountsRaisesAndRefusesReleaseAtZero) {
  Talvane::Semaphore semaphore;
  int locked = 0;
  int unlocked = 0;
  semaphore.Locked.Subscribe([&locked] { ++locked; });
  semaphore.Unlocked.Subscribe([&unlocked] { ++unlocked; });
  semaphore.Raise();
  semaphore.Raise();
  semaphore.Release();
  EXPECT_TRUE(semaphore.IsLocked());
  semaphore.Release();
  EXPECT_TRUE(semaphore.IsUnlocked());
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(unlocked, 1);
  // Logging mode lets the refused release return, so the state after it can be checked.
  Exceptions::SetThrowExceptions(false);
  ErrorLines errors;
  semaphore.Release();
  // The value stays at 0 instead of going to -1, so a surplus release cannot cancel a later Raise.
  EXPECT_EQ(semaphore.Value(), 0);
  EXPECT_EQ(unlocked, 1);
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("Semaphore exception: Value is 0 when trying to release"),
            std::string::npos);
}
