// The program started as a player or a script would: a start that cannot work is one error
// line naming the path at fault and exit status 2, never a crash, a hang on the boot scene
// or a run that reports success.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFolderLock.h"
#include "support/UniqueTempDir.h"

namespace rampline {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::vector<std::string> errorLines;  // stderr lines that report a fault
};

// Runs the game headless with `args` (and the content folder `content` when given).
Outcome RunGame(const std::string& args, const fs::path& content = {}) {
  std::string command;
  if (!content.empty()) command += "RAMPLINE_CONTENT='" + content.string() + "' ";
  command += "'" + std::string(RAMPLINE_BINARY_DIR) + "/apps/rampline/rampline' --headless " +
             args + " 2>&1 >/dev/null";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (line.starts_with("rampline:") || line.starts_with("error:")) {
      outcome.errorLines.push_back(line);
    }
    line.clear();
  }
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

// A content folder that shows the shipped content, with scene files of its own.
fs::path ContentWithScenes(const fs::path& root) {
  const fs::path content = root / "content";
  fs::create_directories(content / "scenes");
  for (const auto& entry : fs::directory_iterator(RAMPLINE_CONTENT_DIR)) {
    if (entry.path().filename() != "scenes") {
      fs::create_directory_symlink(entry.path(), content / entry.path().filename());
    }
  }
  for (const auto& entry : fs::directory_iterator(fs::path(RAMPLINE_CONTENT_DIR) / "scenes")) {
    fs::copy_file(entry.path(), content / "scenes" / entry.path().filename());
  }
  return content;
}

TEST(StartupErrors, OneLineNamingThePathAndStatusTwo) {
  const testing::UniqueTempDir dir("rampline-startup");
  const fs::path root = dir.path();
  std::ofstream(root / "plain-file") << "x";
  fs::create_directories(root / "folder");
  std::ofstream(root / "nan.txt") << "0.5 pause\nnan resume\n";
  std::ofstream(root / "key.txt") << "# keys\n1.0 key down warp\n";
  const fs::path content = ContentWithScenes(root);
  const fs::path brokenBoot = ContentWithScenes(root / "boot");
  std::ofstream(brokenBoot / "scenes" / "Boot.json") << R"({"objects": [)";
  // The boot scene loads and asks for the first course scene, which does not.
  std::ofstream(content / "scenes" / "Miasteczko-przyciete.json")
      << R"({"objects": [{"name": 5}]})";

  struct Case {
    const char* name;
    std::string args;
    fs::path content;
    std::string named;  // text the error line must hold
  };
  const std::string data = " --data-dir '" + (root / "data").string() + "'";
  const Case cases[] = {
      {"data directory is a file",
       "--frames 2 --data-dir '" + (root / "plain-file").string() + "'",
       {},
       (root / "plain-file").string()},
      {"script is a folder",
       "--frames 2 --input-script '" + (root / "folder").string() + "'" + data,
       {},
       (root / "folder").string()},
      {"time not a number",
       "--frames 2 --input-script '" + (root / "nan.txt").string() + "'" + data,
       {},
       (root / "nan.txt").string() + ":2:"},
      {"unknown key",
       "--frames 2 --input-script '" + (root / "key.txt").string() + "'" + data,
       {},
       (root / "key.txt").string() + ":2: unknown key 'warp'"},
      {"content folder missing", "--frames 2" + data, root / "no-content",
       (root / "no-content").string()},
      {"boot scene broken", "--frames 600" + data, brokenBoot, "scenes/Boot.json"},
      // The boot waits for the SDK's advert start (at most 12 s) before it asks for it.
      {"first scene broken", "--frames 1500" + data, content,
       "scenes/Miasteczko-przyciete.json: $.objects[0].name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunGame(c.args, c.content);
    EXPECT_EQ(outcome.status, 2);
    ASSERT_EQ(outcome.errorLines.size(), 1u)
        << (outcome.errorLines.empty() ? "" : outcome.errorLines[0]);
    EXPECT_NE(outcome.errorLines[0].find(c.named), std::string::npos) << outcome.errorLines[0];
  }
}

// While another process holds the data folder, a start is one line naming that process and
// status 2, and the prefs command still reads and writes the store; once the holder is gone
// the game starts.
TEST(StartupErrors, ADataFolderInUseIsRefusedButPrefsStillWork) {
  const testing::UniqueTempDir dir("rampline-lock");
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  const std::string dataArg = "--data-dir '" + data.string() + "'";
  const std::string program = "'" + std::string(RAMPLINE_BINARY_DIR) + "/apps/rampline/rampline' ";
  {
    std::string error;
    const cli::DataFolderLock held = cli::DataFolderLock::Acquire(data, error);
    ASSERT_TRUE(held.Held()) << error;
    const Outcome refused = RunGame("--frames 2 " + dataArg);
    EXPECT_EQ(refused.status, 2);
    ASSERT_EQ(refused.errorLines.size(), 1u);
    EXPECT_NE(refused.errorLines[0].find("in use by process " + std::to_string(getpid())),
              std::string::npos)
        << refused.errorLines[0];
    EXPECT_EQ(std::system((program + "prefs set Cash int 77 " + dataArg + " >/dev/null 2>&1").c_str()), 0);
    FILE* pipe = popen((program + "prefs get Cash " + dataArg + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char answer[32] = {};
    const std::size_t read = std::fread(answer, 1, sizeof answer - 1, pipe);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(std::string(answer, read), "77\n");
  }
  const Outcome started = RunGame("--frames 2 " + dataArg);
  EXPECT_EQ(started.status, 0);
  EXPECT_TRUE(started.errorLines.empty()) << started.errorLines[0];
}

}  // namespace
}  // namespace rampline
