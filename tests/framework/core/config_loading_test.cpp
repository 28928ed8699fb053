// Loading the configuration document: a stored patch applies only while its recorded
// document hash matches, a foreign or unreadable patch is removed, missing nodes give
// their defaults, and a patch updates cached nodes in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "framework/core/Application.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/CryptographyUtility.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/Log.h"
#include "framework/core/LoggerConfiguratorService.h"
#include "support/TempDirectory.h"

using Talvane::Config;
using Talvane::ConfigTools;
using Talvane::LoggerConfigurator::LoggerConfiguratorConfigNode;

namespace {

// The document sets typeFilter to 4 and the patch sets it to 7, so the value read back tells
// whether the patch was applied. "other" is absent from the patch and must survive a merge, while
// "added" exists in the patch alone.
constexpr const char* kDocument =
    R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 4}}, "other": {"a": "1"}})";
constexpr const char* kPatch =
    R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 7}}, "added": {"b": "2"}})";

// Gives each test its own directory and an in-memory preference store, and points ConfigTools at
// both. ConfigTools is used through static calls, so what SetUp changes there outlives the fixture
// object until TearDown puts it back.
class ConfigFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs_ = rampline::engine::MakeMemoryPreferenceStore();
    Talvane::Utility::ApplicationPaths paths;
    // Both paths name the same directory, so the patch files from StorePatch and the streaming
    // copy "Core/config.json" are found below one root.
    paths.persistentDataPath = dir_.Path();
    paths.streamingAssetsPath = dir_.Path();
    Talvane::Utility::Application::Load(paths);
    ConfigTools::SetPreferenceStore(prefs_.get());
    ConfigTools::SetShippedDocumentPath(dir_.File("shipped.json"));
    // The expected hash belongs to kDocument alone. A test that writes another shipped document no
    // longer matches it unless it sets a hash of its own.
    ConfigTools::SetExpectedHash(Talvane::Utility::CryptographyUtility::MD5(kDocument));
    ConfigTools::Reset();
    dir_.Write("shipped.json", kDocument);
  }
  void TearDown() override {
    // ConfigTools was given a raw pointer to the store that prefs_ owns. It is cleared here
    // because prefs_ is destroyed right after TearDown and the pointer would dangle.
    ConfigTools::SetPreferenceStore(nullptr);
    // Hash and path go back together to the values of the build, otherwise later tests in the same
    // process would still look for this fixture's document.
    ConfigTools::SetExpectedHash(ConfigTools::BuildExpectedHash());
    ConfigTools::SetShippedDocumentPath(std::string(RAMPLINE_CONTENT_DIR) +
                                        "/config/talvane-config.json");
    ConfigTools::Reset();
  }
  // Writes the whole record of a downloaded patch: two files and two preferences, so a test can
  // check that they are kept or dropped together. recordedHash is the hash of the document the
  // patch belongs to, not of the patch text.
  void StorePatch(const std::string& text, const std::string& recordedHash) {
    dir_.Write("lastPatch.json", text);
    dir_.Write("lastCounterPatch.json", "{}");
    prefs_->SetString("Core_PatchedConfigHash", recordedHash);
    prefs_->SetString("Core_LastPatchId", "17");
  }
  // Reads the value through the typed node rather than the raw tree, so the conversion of the node
  // is covered too. The cast to int lets a failed expectation print a plain number.
  int TypeFilterOf(Config& config) {
    return static_cast<int>(
        config.GetNode<LoggerConfiguratorConfigNode>()->releaseBuildFilterSettings.typeFilter);
  }

  TempDirectory dir_;
  std::unique_ptr<rampline::engine::PreferenceStore> prefs_;
};

}  // namespace

TEST_F(ConfigFixture, StoredPatchAppliesOnlyWhileItsDocumentHashMatches) {
  struct Case {
    const char* name;
    std::string patch;
    std::string recordedHash;
    int typeFilter;
    bool patchKept;
  };
  const std::string hash = Talvane::Utility::CryptographyUtility::MD5(kDocument);
  // An empty patch file is not treated as unreadable: the document's 4 stays in force, yet the
  // files and preferences are kept. A foreign hash and a broken text both leave 4 as well, but
  // there the whole record goes.
  const Case cases[] = {
      {"matching hash", kPatch, hash, 7, true},
      {"empty patch file", "", hash, 4, true},
      {"other document", kPatch, "0123", 4, false},
      {"corrupt patch", R"({"logger": {"releaseBuild)", hash, 4, false},
  };
  for (const Case& c : cases) {
    // The record is written anew in every round, because the cases with patchKept false have it
    // deleted.
    StorePatch(c.patch, c.recordedHash);
    // The counter covers the whole process, so only the difference across one load says anything
    // about this case.
    int errors = rampline::engine::EngineLog::ErrorCount();
    std::shared_ptr<Config> config = ConfigTools::LoadConfig(true);
    ASSERT_NE(config, nullptr) << c.name;
    EXPECT_EQ(TypeFilterOf(*config), c.typeFilter) << c.name;
    EXPECT_EQ(config->Tree()->GetProperty("other/a", ""), "1") << c.name;
    // A filter of 7 means the patch was merged, and then its new branch must be there as well;
    // with 4 the lookup falls back to the empty default.
    EXPECT_EQ(config->Tree()->GetProperty("added/b", ""), c.typeFilter == 7 ? "2" : "") << c.name;
    EXPECT_EQ(dir_.Exists("lastPatch.json"), c.patchKept) << c.name;
    EXPECT_EQ(dir_.Exists("lastCounterPatch.json"), c.patchKept) << c.name;
    // Once the patch is dropped, the preferences read as empty strings, so no later start can
    // match the old hash.
    EXPECT_EQ(prefs_->GetString("Core_PatchedConfigHash"), c.patchKept ? c.recordedHash : "")
        << c.name;
    EXPECT_EQ(prefs_->GetString("Core_LastPatchId"), c.patchKept ? "17" : "") << c.name;
    // Only the unreadable patch is an error; the next start is clean.
    EXPECT_EQ(rampline::engine::EngineLog::ErrorCount() - errors,
              std::string(c.name) == "corrupt patch" ? 1 : 0)
        << c.name;
  }
}

// IsHashValid answers for the text loaded last, which is why each question about it follows a
// LoadConfigText call.
TEST_F(ConfigFixture, HashOfTheShippedDocumentIsChecked) {
  EXPECT_TRUE(ConfigTools::LoadConfigText().has_value());
  EXPECT_TRUE(ConfigTools::IsHashValid());
  // A single trailing space leaves the JSON meaning the same but changes the MD5, which shows that
  // the hash covers the raw text and not the parsed content.
  dir_.Write("shipped.json", std::string(kDocument) + " ");
  ConfigTools::LoadConfigText();
  EXPECT_FALSE(ConfigTools::IsHashValid());
  // Without an expected hash nothing validates, not even kDocument, whose hash matched at the
  // start of the test.
  ConfigTools::SetExpectedHash(std::nullopt);
  EXPECT_FALSE(ConfigTools::ValidateHash(kDocument));
}

// The copy's hash differs from the expected one, and its text still comes back unchanged. Passing
// false ignores the copy even though it exists.
TEST_F(ConfigFixture, StreamingAssetsCopyIsUsedUnchangedWhenAsked) {
  std::filesystem::create_directories(dir_.File("Core"));
  dir_.Write("Core/config.json", "{\"replaced\": {}}");
  EXPECT_EQ(ConfigTools::LoadConfigText(true), "{\"replaced\": {}}");
  EXPECT_EQ(ConfigTools::LoadConfigText(false), kDocument);
}

// The document the game ships: valid JSON, the hash the build recorded, and every node
// the framework's services read.
TEST_F(ConfigFixture, ShippedDocumentCarriesItsHashAndEveryNode) {
  // Undoes the hash and path from SetUp for this test. Both must change together, or the real
  // document would be compared with the hash of kDocument.
  ConfigTools::SetExpectedHash(ConfigTools::BuildExpectedHash());
  ConfigTools::SetShippedDocumentPath(std::string(RAMPLINE_CONTENT_DIR) +
                                      "/config/talvane-config.json");
  auto config = ConfigTools::LoadConfig(true);
  EXPECT_TRUE(ConfigTools::IsHashValid());
  // EXPECT rather than ASSERT keeps the loop going, so one run names every missing key.
  for (const char* key :
       {"servicesFacade", "diagnostics", "logger", "localization", "consent", "CrossPromo",
        "CrossPromo.Plimo", "CoreAssets", "core.default_pp_screen", "core_applicationMetadata"}) {
    EXPECT_NE(config->Tree()->GetPropertyTree(key), nullptr) << key;
  }
  EXPECT_EQ(config->GetNode<LoggerConfiguratorConfigNode>()->TypeFilter(),
            static_cast<Talvane::Severity>(6));
}

TEST_F(ConfigFixture, CorruptDocumentIsLoggedAndRaised) {
  int errors = rampline::engine::EngineLog::ErrorCount();
  // The explicit optional matters: a bare string literal would convert to bool and select the
  // overload used by LoadConfig(true). The text breaks off where the value of "a" should stand.
  EXPECT_THROW(ConfigTools::LoadConfig(std::optional<std::string>("{\"a\": ")),
               Talvane::Serialization::InvalidJsonFormatException);
  EXPECT_EQ(rampline::engine::EngineLog::ErrorCount() - errors, 1);
  // Having no text at all is not a failure, unlike broken text: the result is a usable
  // configuration with an empty tree.
  EXPECT_TRUE(ConfigTools::LoadConfig(std::optional<std::string>())->Tree()->Empty());
}

TEST_F(ConfigFixture, MissingNodeGivesDefaultsAndReadsAreCached) {
  auto config = ConfigTools::LoadConfig(std::optional<std::string>(R"({"other": {}})"));
  std::vector<std::string> lines;
  // The handler holds a reference to lines, so it has to be unsubscribed before that vector goes
  // out of scope.
  int token = rampline::engine::EngineLog::Subscribe(
      [&lines](const rampline::engine::LogEntry& entry) { lines.push_back(entry.message); });
  auto node = config->GetNode<LoggerConfiguratorConfigNode>();
  rampline::engine::EngineLog::Unsubscribe(token);
  // Comparing the whole vector also proves that the read wrote no other line to the engine's log.
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Could not find property tree data under logger. Defaulting values!"});
  // The two defaults differ: the release filter of 6 leaves out information lines, while the
  // development filter accepts everything.
  EXPECT_EQ(node->releaseBuildFilterSettings.typeFilter, static_cast<Talvane::Severity>(6));
  EXPECT_EQ(node->devBuildFilterSettings.typeFilter, Talvane::FilteredLogger::kAcceptAllMask);
  EXPECT_EQ(node->predefinedCategories.name, "Predefined Categories");
  EXPECT_TRUE(node->predefinedCategories.disableCategoriesChanges);
  // Each later read says again that the node is missing (an information line, kept out of
  // the default log by the logger's own filter), and still hands out the cached defaults.
  lines.clear();
  token = rampline::engine::EngineLog::Subscribe(
      [&lines](const rampline::engine::LogEntry& entry) { lines.push_back(entry.message); });
  // This compares pointers, so it demands the very same node object and not just one with equal
  // values.
  EXPECT_EQ(config->GetNode<LoggerConfiguratorConfigNode>(), node);
  EXPECT_EQ(config->GetNode<LoggerConfiguratorConfigNode>(), node);
  rampline::engine::EngineLog::Unsubscribe(token);
  EXPECT_EQ(lines.size(), 2u);
}

TEST_F(ConfigFixture, FormerOutputNameIsMendedWhenRead) {
  auto config = ConfigTools::LoadConfig(std::optional<std::string>(
      R"({"logger": {"devBuildFilterSettings": {"outputType": "FilteredLogger.Output.EngineOutput"}}})"));
  auto node = config->GetNode<LoggerConfiguratorConfigNode>();
  // The stored name lacks the leading "Talvane."; reading the node adds it.
  EXPECT_EQ(node->devBuildFilterSettings.outputType, "Talvane.FilteredLogger.Output.EngineOutput");
}

TEST_F(ConfigFixture, PatchUpdatesCachedNodeInPlace) {
  auto config = ConfigTools::LoadConfig(std::optional<std::string>(kDocument));
  // The node has to be read before the patches arrive, since the test is about a node that is
  // already cached and held by a caller.
  auto node = config->GetNode<LoggerConfiguratorConfigNode>();
  int updates = 0;
  node->UpdatedExternally.Subscribe([&updates] { ++updates; });
  // This patch changes other/a from "1" to "9" and leaves "logger" alone, so the node must stay
  // silent.
  config->Update(
      *Talvane::Serialization::Json::GetPropertyTreeFromJson(R"({"other": {"a": "9"}})"));
  EXPECT_EQ(updates, 0);  // the patch did not touch "logger"
  config->Update(*Talvane::Serialization::Json::GetPropertyTreeFromJson(kPatch));
  // One patch gives one notification. The same node object now carries 7, which is Severity::All,
  // where it held 4 before.
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(node->releaseBuildFilterSettings.typeFilter, Talvane::Severity::All);
  EXPECT_EQ(config->GetNode<LoggerConfiguratorConfigNode>(), node);
}

// The logger's configuration follows the stored "logger" node: a device build passes
// warnings and errors only, and a patch of the node takes effect at once.
TEST_F(ConfigFixture, LoggerFollowsTheLoggerNode) {
  // The node has a custom category but no filter settings, so the release filter falls back to its
  // default of 6. That default is what drops information lines below.
  dir_.Write("shipped.json", R"({"logger": {"customCategories": [{"category": "Nowhere"}]}})");
  // Needed after rewriting the file, so that the next load takes the new text.
  ConfigTools::Reset();
  Talvane::FilteredLogger::Logger logger;
  std::vector<std::unique_ptr<Talvane::FilteredLogger::ILoggerOutputConfigLoader>> loaders;
  loaders.push_back(
      std::make_unique<Talvane::LoggerConfigurator::LoggerConfiguratorOutputLoader>());
  logger.LoadOutputsConfigs(std::move(loaders));
  EXPECT_TRUE(logger.AutogenerateCategories());
  ASSERT_EQ(logger.OutputConfigurations().size(), 1u);  // the built-in one is gone
  // It shares the built-in engine output.
  EXPECT_EQ(logger.OutputConfigurations()[0]->output, logger.BuiltInOutputConfiguration()->output);
  Talvane::FilteredLogger::LogCategories none;
  EXPECT_FALSE(logger.CanDisplayLog(0, Talvane::Severity::Info, none));
  EXPECT_TRUE(logger.CanDisplayLog(0, Talvane::Severity::Warning, none));

  std::vector<rampline::engine::LogEntry> lines;
  // The logger shares the built-in engine output, so what it lets through can be observed in the
  // engine's log.
  int token = rampline::engine::EngineLog::Subscribe(
      [&lines](const rampline::engine::LogEntry& entry) { lines.push_back(entry); });
  logger.Log("quiet", 0, Talvane::Severity::Info);
  logger.Log("loud", 0, Talvane::Severity::Warning);
  // LoadConfig without arguments must return the configuration the loader read its node from; a
  // fresh copy would never reach the logger. The logger itself is not reloaded.
  ConfigTools::LoadConfig()->Update(*Talvane::Serialization::Json::GetPropertyTreeFromJson(
      R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 7}}})"));
  logger.Log("now heard", 0, Talvane::Severity::Info);
  rampline::engine::EngineLog::Unsubscribe(token);
  // Three lines were logged and two arrive: "quiet" was refused under 6, while an equally severe
  // line passes under 7.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].message, "loud");
  EXPECT_EQ(lines[0].level, rampline::engine::LogLevel::Warning);
  EXPECT_EQ(lines[1].message, "now heard");
}
