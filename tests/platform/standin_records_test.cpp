// The stand-ins' record files: kept open and buffered for the run, written out at the
// frame's end and at shutdown, and never written through a link planted in the data
// folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/AttributionSdk.h"
#include "platform/StandinSettings.h"
#include "platform/Standins.h"
#include "support/UniqueTempDir.h"

namespace rampline::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// How many of this process's descriptors are open on `file`.
int DescriptorsOn(const fs::path& file) {
  int count = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code readError;
    const fs::path target = fs::read_symlink(entry.path(), readError);
    if (!readError && target == fs::weakly_canonical(file)) ++count;
  }
  return count;
}

class StandinRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    token_ = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Warning) warnings.push_back(e.message);
    });
  }
  void TearDown() override {
    engine.reset();
    StandinSettings::Set({}, nlohmann::json::object());
    engine::EngineLog::Unsubscribe(token_);
  }
  void Start(const fs::path& dataDir) {
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    StandinOptions options;
    options.dataDir = dataDir;
    options.headless = true;
    InstallStandins(*engine, options);
  }

  testing::UniqueTempDir dir{"rampline-standin-records"};
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> warnings;

 private:
  int token_ = 0;
};

TEST_F(StandinRecordsTest, OneFileKeptOpenWrittenOutAtTheFrameEndAndAtShutdown) {
  const fs::path data = dir.path() / "data";
  Start(data);
  const fs::path file = data / "standins" / "analytics.jsonl";
  for (int i = 0; i < 200; ++i) StandinSettings::Record("analytics", {{"n", i}});
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(Lines(file).size(), 200u);
  EXPECT_EQ(DescriptorsOn(file), 1);
  for (int i = 200; i < 250; ++i) StandinSettings::Record("analytics", {{"n", i}});
  engine.reset();  // the last lines of a run reach the file at shutdown
  const std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 250u);
  for (int i = 0; i < 250; ++i) EXPECT_EQ(lines[i], "{\"n\":" + std::to_string(i) + "}");
  EXPECT_EQ(DescriptorsOn(file), 0);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(StandinRecordsTest, ARecordAlreadyThereIsAppendedTo) {
  const fs::path data = dir.path() / "data";
  fs::create_directories(data / "standins");
  std::ofstream(data / "standins" / "push.jsonl") << "{\"earlier\":true}\n";
  Start(data);
  StandinSettings::Record("push", {{"later", true}});
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(Lines(data / "standins" / "push.jsonl"),
            (std::vector<std::string>{"{\"earlier\":true}", "{\"later\":true}"}));
}

// A link planted in the data folder, to a folder or to a file outside it: the records
// and the attribution id stay unwritten, and each record that is refused says so once.
TEST_F(StandinRecordsTest, LinksInTheDataFolderAreRefused) {
  struct Case {
    const char* name;
    bool linkFolder;  // "standins" itself is the link; otherwise "standins/webViews.jsonl"
  };
  for (const Case c : {Case{"linked folder", true}, Case{"linked record", false}}) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    const fs::path root = dir.path() / c.name;
    const fs::path data = root / "data";
    const fs::path outside = root / "outside";
    fs::create_directories(data);
    fs::create_directories(outside);
    std::ofstream(outside / "victim") << "keep\n";
    if (c.linkFolder) {
      fs::create_directory_symlink(outside, data / "standins");
    } else {
      fs::create_directories(data / "standins");
      fs::create_symlink(outside / "victim", data / "standins" / "webViews.jsonl");
    }
    Start(data);
    for (int i = 0; i < 3; ++i) StandinSettings::Record("webViews", {{"n", i}});
    if (c.linkFolder) {
      StandinSettings::Record("analytics", {{"n", 0}});
      EXPECT_FALSE(AttributionSdk::GetAppsFlyerId().empty());
    }
    engine->RunFrame(1.0 / 60.0);
    engine.reset();
    EXPECT_EQ(Lines(outside / "victim"), std::vector<std::string>{"keep"});
    std::vector<std::string> outsideFiles;
    for (const auto& entry : fs::directory_iterator(outside)) {
      outsideFiles.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(outsideFiles, std::vector<std::string>{"victim"});
    int refusals = 0;
    for (const std::string& w : warnings) {
      refusals += w.find("standins/webViews.jsonl' refused: a link leads out of the data folder") !=
                  std::string::npos;
    }
    EXPECT_EQ(refusals, 1);
    StandinSettings::Set({}, nlohmann::json::object());
  }
}

}  // namespace
}  // namespace rampline::platform
