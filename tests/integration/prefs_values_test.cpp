// `rampline prefs set` as a player types it: a key the game knows takes only a value the game
// would use, the language one the shipped configuration offers; a refusal is one line, exit 2,
// and leaves the store as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/UniqueTempDir.h"

namespace rampline {
namespace {

struct Answer {
  int status = -1;
  std::string out, err;
};

Answer Prefs(const std::string& args, const std::filesystem::path& data) {
  const std::filesystem::path err = data.parent_path() / "prefs-err.txt";
  const std::string command = "'" + std::string(RAMPLINE_BINARY_DIR) +
                              "/apps/rampline/rampline' prefs " + args + " --data-dir '" +
                              data.string() + "' 2>'" + err.string() + "'";
  Answer answer;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return answer;
  for (int c; (c = std::fgetc(pipe)) != EOF;) answer.out += static_cast<char>(c);
  const int raw = pclose(pipe);
  answer.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  if (FILE* in = std::fopen(err.c_str(), "r")) {
    for (int c; (c = std::fgetc(in)) != EOF;) answer.err += static_cast<char>(c);
    std::fclose(in);
  }
  return answer;
}

TEST(PrefsValues, KnownKeysTakeOnlyWhatTheGameUses) {
  const std::filesystem::path data = testing::MakeUniqueTempDir("rampline-prefs-values") / "data";
  ASSERT_EQ(Prefs("set Language string German", data).status, 0);
  ASSERT_EQ(Prefs("set Haptics int 0", data).status, 0);
  struct Case {
    const char* args;
    const char* named;  // what the one error line names
  };
  const Case refused[] = {
      {"set Language string Klingon", "Klingon"},
      {"set Haptics int 5", "\"Haptics\""},
      {"set TiresLevel int -10", "\"TiresLevel\""},
      {"set Attempt int 2147483647", "\"Attempt\""},
      {"set ExitTime string -9223372036854775800", "\"ExitTime\""},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    const Answer answer = Prefs(c.args, data);
    EXPECT_EQ(answer.status, 2);
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(std::count(answer.err.begin(), answer.err.end(), '\n'), 1) << answer.err;
    EXPECT_NE(answer.err.find(c.named), std::string::npos) << answer.err;
  }
  EXPECT_EQ(Prefs("get Language", data).out, "German\n");
  EXPECT_EQ(Prefs("get Haptics", data).out, "0\n");
  EXPECT_EQ(Prefs("get TiresLevel", data).status, 1);
  std::filesystem::remove_all(data.parent_path());
}

}  // namespace
}  // namespace rampline
