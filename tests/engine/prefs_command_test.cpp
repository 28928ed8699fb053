// `rampline prefs`: list, get and set on the store in the data directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "PrefsCommand.h"
#include "engine/PreferenceStore.h"
#include "prefs_test_support.h"

namespace {

using rampline::engine::testing::ScratchDir;

// The commands run in order on one data directory; each one's status and output.
TEST(PrefsCommand, CommandsInOrder) {
  // A row holds the arguments, the exit status, the exact standard output, and whether the command
  // must write one error line. With errorLine false the error stream has to stay empty.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    bool errorLine;
  };
  // Row order matters, because each row sees what earlier rows saved. "get Cash" answers 1 while
  // the key is absent, then 0 with 1500 once it is set, and still 1500 after the refused rows,
  // which answer 2. The list comes back sorted by key, and an empty string value leaves its line
  // ending in a space.
  const Case cases[] = {
      {{"list"}, 0, "", false},
      {{"get", "Cash"}, 1, "", true},
      {{"set", "Cash", "int", "1500"}, 0, "", false},
      {{"set", "Volume", "float", "0.1"}, 0, "", false},
      {{"set", "Language", "string",
        "Fran\xc3\xa7"
        "ais du Qu\xc3\xa9"
        "bec"},
       0,
       "",
       false},
      {{"set", "Empty", "string", ""}, 0, "", false},
      {{"get", "Cash"}, 0, "1500\n", false},
      {{"get", "Volume"}, 0, "0.1\n", false},
      {{"list"},
       0,
       "Cash int 1500\nEmpty string \nLanguage string Fran\xc3\xa7"
       "ais du Qu\xc3\xa9"
       "bec\n"
       "Volume float 0.1\n",
       false},
      // Malformed values and bad usage change nothing.
      {{"set", "Cash", "int", "12abc"}, 2, "", true},
      {{"set", "Cash", "int", "99999999999"}, 2, "", true},
      {{"set", "Cash", "int", ""}, 2, "", true},
      {{"set", "Cash", "int", " 5"}, 2, "", true},
      {{"set", "Volume", "float", "1.5.2"}, 2, "", true},
      {{"set", "Volume", "float", "1e999"}, 2, "", true},
      {{"set", "Cash", "double", "1"}, 2, "", true},
      {{"set", "Cash", "int"}, 2, "", true},
      {{"get"}, 2, "", true},
      {{"list", "extra"}, 2, "", true},
      {{"remove", "Cash"}, 2, "", true},
      {{}, 2, "", true},
      {{"get", "Cash"}, 0, "1500\n", false},
      // A new type replaces the old one.
      {{"set", "Cash", "float", "-2.5e3"}, 0, "", false},
      {{"get", "Cash"}, 0, "-2500\n", false},
      {{"set", "Cash", "int", "-2147483648"}, 0, "", false},
      {{"get", "Cash"}, 0, "-2147483648\n", false},
  };
  ScratchDir dir;
  const auto dataDir = dir / "data";
  for (const Case& c : cases) {
    std::string line;
    // Brackets make an empty argument visible in a failure trace: a set of Cash to "" shows as
    // "[set] [Cash] [int] [] ".
    for (const auto& a : c.args) line += "[" + a + "] ";
    SCOPED_TRACE(line);
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand(c.args, dataDir, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    if (c.errorLine) {
      const std::string text = err.str();
      // Counting newlines checks two things at once: the message ends its line, and no second line
      // follows.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }
  // What the command saved is what the game reads.
  auto store = rampline::engine::OpenSqlitePreferenceStore(dataDir / "prefs.sqlite");
  // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
  // spelled as one negated int literal.
  EXPECT_EQ(store->GetInt("Cash"), -2147483647 - 1);
  // Exact equality is meant: the text "0.1" must parse to the same float as the literal, and the
  // refused "1.5.2" and "1e999" must have left it alone.
  EXPECT_EQ(store->GetFloat("Volume"), 0.1f);
}

// A key the game knows takes only the type the game reads it with; no key is empty.
TEST(PrefsCommand, SetRefusesATypeTheGameWouldNotRead) {
  using rampline::engine::PrefType;
  // nullopt means the game has no type for the key, so any valid type is accepted; that is why
  // Volume can be set as a float below.
  const KnownPrefType known = [](std::string_view key) -> std::optional<PrefType> {
    if (key == "StageId") return PrefType::Int;
    if (key == "Language") return PrefType::String;
    return std::nullopt;
  };
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // StageId is first set to 4 and then refused twice, so the final read of 4 shows that a refusal
  // keeps the stored value.
  const Case cases[] = {
      {{"set", "StageId", "int", "4"}, 0},
      {{"set", "StageId", "float", "3.5"}, 2},
      {{"set", "StageId", "string", "x"}, 2},
      {{"set", "Language", "int", "1"}, 2},
      {{"set", "Language", "string", "Polish"}, 0},
      {{"set", "Volume", "float", "0.5"}, 0},
      {{"set", "", "int", "1"}, 2},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    // Reads args[1] and args[2], so each row needs at least three arguments.
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    std::ostringstream out, err;
    EXPECT_EQ(RunPrefsCommand(c.args, dir.path(), out, err, known), c.status);
    const std::string text = err.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.status == 0 ? 0 : 1) << text;
  }
  auto store = rampline::engine::OpenSqlitePreferenceStore(dir / "prefs.sqlite");
  EXPECT_EQ(store->GetInt("StageId"), 4);
  EXPECT_EQ(store->GetString("Language"), "Polish");
  // The store itself accepts an empty key, so this refusal has to come from the command.
  EXPECT_FALSE(store->HasKey(""));
}

// A value the game's check refuses is one line and exit 2, and nothing is stored.
TEST(PrefsCommand, SetRefusesAValueTheGameWouldNotTake) {
  // The check answers with the reason for refusing, or an empty string to accept. The command puts
  // "prefs: " before that reason and a newline after it.
  const KnownPrefValue known = [](std::string_view key, const std::string& value) -> std::string {
    if (key == "Language" && value != "German") return "\"Language\" takes German";
    return {};
  };
  ScratchDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(
      RunPrefsCommand({"set", "Language", "string", "Klingon"}, dir.path(), out, err, {}, known),
      2);
  EXPECT_EQ(err.str(), "prefs: \"Language\" takes German\n");
  // The streams are reused: err still holds the Klingon line, so it is not compared again. out is
  // still empty because a set prints nothing, which lets the last check expect the get's output
  // alone.
  EXPECT_EQ(
      RunPrefsCommand({"set", "Language", "string", "German"}, dir.path(), out, err, {}, known), 0);
  EXPECT_EQ(RunPrefsCommand({"get", "Language"}, dir.path(), out, err), 0);
  EXPECT_EQ(out.str(), "German\n");
}

// Looking does not create a store where there was none.
TEST(PrefsCommand, ReadingLeavesNoFile) {
  ScratchDir dir;
  std::ostringstream out, err;
  // Without a store, list succeeds with nothing to show, while get answers 1 as for any absent
  // key.
  EXPECT_EQ(RunPrefsCommand({"list"}, dir.path(), out, err), 0);
  EXPECT_EQ(RunPrefsCommand({"get", "x"}, dir.path(), out, err), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.sqlite"));
}

TEST(PrefsCommand, DefaultDataDirFollowsXdgThenHome) {
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const char* expected;
  };
  // The values are copied into strings because setenv and unsetenv may invalidate the pointers
  // getenv returned.
  const std::string savedXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  // Kept apart from the saved text, since an empty string cannot tell an unset variable from one
  // set to "".
  const bool hadXdg = getenv("XDG_DATA_HOME") != nullptr;
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  // An empty or relative XDG_DATA_HOME counts as unset, so those rows fall back to .local/share
  // under HOME.
  for (const Case& c : {Case{"/xdg/data", "/home/p", "/xdg/data/rampline"},
                        Case{nullptr, "/home/p", "/home/p/.local/share/rampline"},
                        Case{"", "/home/p", "/home/p/.local/share/rampline"},
                        Case{"relative/dir", "/home/p", "/home/p/.local/share/rampline"}}) {
    if (c.xdg) {
      setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    setenv("HOME", c.home, 1);
    // A failed EXPECT lets the loop go on, so the environment is still restored below; an ASSERT
    // would return before that.
    EXPECT_EQ(DefaultDataDir(), std::filesystem::path(c.expected)) << (c.xdg ? c.xdg : "unset");
  }
  if (hadXdg) {
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
