/*
 * Checks what the crash reporter writes to disk and under which conditions, partly through
 * AndroidFirebaseCrashlyticsService and partly on CrashReporter directly. The reporter is one
 * object shared by the whole process, so each test builds a CrashWorld first, which resets it and
 * points it at a scratch folder. Collection has to be switched on before a report is written.
 * Reports are then read back from their JSON files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/CrashReporter.h"
#include "support/UniqueTempDir.h"
#include "sdk/FirebaseCrashlyticsService.h"

namespace rampline::sdk {
namespace {

// A scratch data directory and a clean reporter for one test.
struct CrashWorld {
  CrashWorld() {
    // The reset comes first so that it cannot undo the folder set on the next line.
    platform::CrashReporter::Shared().Reset();
    platform::CrashReporter::Shared().SetDataDirectory(dir);
  }
  // A destructor's body runs before the members go, so the shared reporter is reset while the
  // scratch folder still exists.
  ~CrashWorld() { platform::CrashReporter::Shared().Reset(); }
  // A missing report makes at() throw, and a file that is not JSON makes parse() throw, so either
  // one fails the test.
  nlohmann::json Report(std::size_t i) const {
    return nlohmann::json::parse(std::ifstream(platform::CrashReporter::Shared().Reports().at(i)));
  }
  // Must stay above dir, which is initialised from it in declaration order.
  const rampline::testing::UniqueTempDir folder{"rampline-crash"};
  const std::filesystem::path dir = folder.path();
};

TEST(CrashReporting, ReportsOnlyWhileCollectionIsOnWithKeysUserAndRecentMessages) {
  CrashWorld world;
  AndroidFirebaseCrashlyticsService service;
  bool started = false;
  service.StartService([&](bool ok) { started = ok; });
  ASSERT_TRUE(started);
  // Keys, user and messages are given while collection is still off. They are kept, and the report
  // written later carries them.
  service.SetCustomKey("level", 7);
  service.SetCustomKey("ratio", 0.5f);
  service.SetCustomKey("tester", true);
  service.SetUserId("player-1");
  for (int i = 0; i < 70; ++i) service.LogMessage("line " + std::to_string(i));

  service.LogException("before consent");
  EXPECT_TRUE(platform::CrashReporter::Shared().Reports().empty());

  service.SetCrashlyticsCollectionEnabled(true);
  service.LogException("std::runtime_error: boom");
  // One and not two: the exception logged before consent was dropped, not held back until
  // collection came on.
  ASSERT_EQ(platform::CrashReporter::Shared().Reports().size(), 1u);
  const nlohmann::json report = world.Report(0);
  EXPECT_EQ(report.at("kind"), "exception");
  EXPECT_EQ(report.at("message"), "std::runtime_error: boom");
  EXPECT_EQ(report.at("userId"), "player-1");
  // Values are stored as text whatever their type was, so 7 becomes "7" and true becomes "true".
  EXPECT_EQ(report.at("customKeys").at("level"), "7");
  EXPECT_EQ(report.at("customKeys").at("ratio"), "0.5");
  EXPECT_EQ(report.at("customKeys").at("tester"), "true");
  // This key and the two checked below it were not set by the test; they are added on the
  // service's side.
  EXPECT_EQ(report.at("customKeys").at("Tovik Version"), "1.32.0 - IS");
  EXPECT_TRUE(report.at("customKeys").contains("Talvane.CrossPromo"));
  EXPECT_TRUE(report.at("customKeys").contains("ApplicationIdentifier"));
  const auto& recent = report.at("recentMessages");
  ASSERT_EQ(recent.size(), platform::CrashReporter::kRecentMessages);
  EXPECT_EQ(recent.back(), "line 69");
}

TEST(CrashReporting, StartingTwiceWarnsAndStampsOnce) {
  CrashWorld world;
  AndroidFirebaseCrashlyticsService service;
  int succeeded = 0;
  service.InitializationSucceeded.Subscribe([&] { ++succeeded; });
  service.StartService({});
  // The second start raises no further success event and leaves the service initialised. The empty
  // callback is accepted both times.
  service.StartService({});
  EXPECT_EQ(succeeded, 1);
  EXPECT_TRUE(service.IsInitialized());
}

// A link planted in the data folder in place of the report folder must not carry a report
// (the player's keys and messages) out of the data folder.
TEST(CrashReporting, RefusesALinkedReportFolderAndWritesNothingWhereItLeads) {
  CrashWorld world;
  const std::filesystem::path data = world.dir / "data";
  const std::filesystem::path elsewhere = world.dir / "elsewhere";
  std::filesystem::create_directories(data);
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directory_symlink(elsewhere, data / "crash-reports");
  // Moves the reporter from the scratch root to a subfolder, so that the link's target lies
  // outside the data folder yet is still removed with the scratch folder.
  platform::CrashReporter::Shared().SetDataDirectory(data);
  platform::CrashReporter::Shared().SetCollectionEnabled(true);

  // A refused report is signalled by an empty path. The planted link is neither followed nor
  // replaced.
  EXPECT_TRUE(platform::CrashReporter::Shared().LogException("boom").empty());
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
  EXPECT_TRUE(std::filesystem::is_symlink(data / "crash-reports"));
}

// The data folder itself may be a link (the player chose it); reports still go through it.
TEST(CrashReporting, WritesThroughALinkedDataFolder) {
  CrashWorld world;
  std::filesystem::create_directories(world.dir / "real");
  std::filesystem::create_directory_symlink(world.dir / "real", world.dir / "chosen");
  platform::CrashReporter::Shared().SetDataDirectory(world.dir / "chosen");
  platform::CrashReporter::Shared().SetCollectionEnabled(true);
  const std::filesystem::path report = platform::CrashReporter::Shared().LogException("boom");
  ASSERT_FALSE(report.empty());
  // Looks for the file name under the real folder, which proves that the report went through the
  // link.
  EXPECT_TRUE(std::filesystem::is_regular_file(world.dir / "real" / "crash-reports" /
                                               report.filename()));
  EXPECT_EQ(world.Report(0).at("message"), "boom");
}

TEST(CrashReportingDeathTest, ATestCrashWritesItsReportAndAborts) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this scratch folder
  CrashWorld world;
  AndroidFirebaseCrashlyticsService service;
  // Set before the child is forked, so the child inherits it.
  service.SetCrashlyticsCollectionEnabled(true);
  // The child process dies, so the parent can learn of the report only from the disk. The empty
  // pattern accepts whatever the child prints.
  EXPECT_DEATH(service.CrashlyticsCrash(), "");
  ASSERT_EQ(platform::CrashReporter::Shared().Reports().size(), 1u);
  EXPECT_EQ(world.Report(0).at("kind"), "crash");
}

}  // namespace
}  // namespace rampline::sdk
