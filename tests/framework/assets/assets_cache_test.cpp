// The service without a server: look-ups and their failures, what the cache counts as
// cached, the start-up clean-up (undefined resources, unused temporary files, leftovers of
// interrupted writes), paths from configuration that would leave the cache, and loading
// what is cached or shipped.
#include <gtest/gtest.h>

#include "assets_test_support.h"
#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetMetadata.h"
#include "framework/assets/AssetsTypes.h"
#include "framework/assets/TemporaryResourceName.h"

namespace Talvane::Assets {
namespace {

using namespace testing;

// The address points at this machine, and no test here needs an answer from it. "logo" wants
// version 2 and still names a former location in serverRelativePath. "skins" has only named
// variants, so looking it up without a variant name fails until one of them is added as a default.
// The resourceName of "high" is the name its bundle is later found by in memory.
constexpr const char* kNode = R"({
  "serverConfig": {"url": "http://127.0.0.1:9/assets/"},
  "resources": [
    {"identifier": "logo", "defaultVariant": {"requiredVersion": 2, "serverRelativePath": "/old/logo"}},
    {"identifier": "skins", "variants": [
      {"identifier": "low", "requiredVersion": 1},
      {"identifier": "high", "requiredVersion": 1, "resourceName": "skins-high"}]}
  ]})";

// Each test plants files in a temporary data folder and starts a service over it. The order
// matters: what is planted before Start goes through the start-up clean-up, what is planted after
// it does not.
class AssetsCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Utility::ThreadUtility::RecordMainThread();
    // Failed look-ups throw here, so the tests can check the exact message. The switch is static
    // and outlives the fixture, which is why TearDown turns it off again.
    Exceptions::SetThrowExceptions(true);
  }
  void TearDown() override {
    // Some tests stop the service themselves, and a failed assertion can end a test before it
    // started one, so both cases are checked first.
    if (service_ && service_->IsInitialized()) service_->Deinitialize();
    Exceptions::SetThrowExceptions(false);
  }

  // A download as the service leaves it: data at base + extension, meta at base + ".meta".
  void Plant(const std::string& base, std::uint32_t version, const std::string& extension,
             const std::string& bytes = "data") {
    AssetsDirectory::Write(dir_.Data() / (base + extension), bytes);
    // The meta records the extension, and that is how the service finds the data file again. The
    // MIME type stays empty, which the cache accepts.
    AssetsDirectory::Write(dir_.Data() / (base + ".meta"),
                           AssetMetadata{version, "", extension}.ToJson());
  }
  // Replaces service_ without stopping a previous one; a test that starts twice calls Deinitialize
  // in between.
  AssetsService& Start(const std::string& node = kNode) {
    service_ = StartAssetsService(node, &clock_, files_);
    return *service_;
  }

  // Members are destroyed in reverse order, so the directory and the clock, whose address the
  // service receives, are still there when service_ lets go of the service.
  AssetsDirectory dir_;
  FakeClock clock_;
  // No test here sets this, so the service is started with a null pointer for its file operations.
  std::shared_ptr<IAssetFileOperations> files_;
  std::shared_ptr<AssetsService> service_;
};

TEST_F(AssetsCacheTest, LookUpFailuresGoThroughTheExceptionPolicy) {
  AssetsService& service = Start();
  try {
    service.IsResourceUpToDate("missing");
    // Reached only when the look-up did not throw; FAIL records the failure and leaves the test.
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_STREQ(e.what(), "Could not find resource named \"missing\" in Assets config.");
  }
  try {
    // The resource exists, but neither "low" nor "high" has been added as a default variant, so
    // this fails with a different message from an unknown identifier.
    service.IsResourceUpToDate("skins");
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_STREQ(e.what(),
                 "Resource with identifier \"skins\" contains at least one variant. None from "
                 "default variants were found. Use GetVariant with variantName instead.");
  }
  try {
    service.IsResourceUpToDate("skins", "mid");
    FAIL();
  } catch (const ArgumentException& e) {
    EXPECT_STREQ(e.what(), "Variant with identifier \"mid\" does not exist in \"skins\" resource.");
  }
  EXPECT_THROW(AssetsService::CombineUri("", "a"), ArgumentException);

  // With the switch off the caller goes on with the fallback.
  Exceptions::SetThrowExceptions(false);
  LogCapture log;
  EXPECT_FALSE(service.IsResourceUpToDate("missing"));
  // The caller gets a request that has already ended in failure, not a null pointer, so it can be
  // examined like any other.
  auto request = service.LoadTexture("missing");
  EXPECT_TRUE(request->IsDone());
  EXPECT_FALSE(request->IsSuccessful());
  EXPECT_NE(request->StatusCode(), 0);
  // One line from IsResourceUpToDate and one from LoadTexture.
  EXPECT_EQ(log.Count("Exception has not been thrown! "), 2);
}

TEST_F(AssetsCacheTest, DefaultVariantsAndServerAddresses) {
  AssetsService& service = Start();
  service.AddDefaultVariant("high");
  // Adding the same name again must not list it twice.
  service.AddDefaultVariant("high");
  EXPECT_EQ(service.GetDefaultVariants(), std::vector<std::string>{"high"});
  const AssetsResource* skins = service.FindResource("skins");
  ASSERT_TRUE(skins);
  // No variant name is passed: "high" is chosen because it is now a default variant.
  EXPECT_EQ(service.GetVariant(*skins)->identifier, "high");
  // A named variant adds its own path segment under the resource. Nothing is cached, so there is
  // no meta to supply an extension.
  EXPECT_EQ(service.GetCachedResourcePath("skins"),
            (dir_.Data() / "AssetBundles/skins/high").string());
  // A default variant adds no segment, and the path comes from the identifier, not from
  // "/old/logo".
  EXPECT_EQ(service.GetCachedResourcePath("logo"), (dir_.Data() / "AssetBundles/logo").string());
  struct Case {
    const char* base;
    const char* relative;
    const char* url;
  };
  for (const Case& c :
       {Case{"http://h/a/", "/b/c", "http://h/a/b/c"}, Case{"http://h/a", "b", "http://h/a/b"},
        Case{"http://h//", "//b", "http://h/b"}}) {
    EXPECT_EQ(AssetsService::CombineUri(c.base, c.relative).value(), c.url);
  }
}

TEST_F(AssetsCacheTest, CachedMeansAReadableMetaAndItsDataFile) {
  Plant("AssetBundles/logo", 3, ".png");
  Plant("Temp/" + TemporaryResourceName("https://x/a.png"), 2, ".png");
  AssetsDirectory::Write(
      dir_.Data() / ("Temp/" + TemporaryResourceName("https://x/b.png") + ".meta"),
      AssetMetadata{1, "", ".png"}.ToJson());  // no data file
  AssetsService& service = Start();
  LogCapture log;
  EXPECT_TRUE(service.IsResourceUpToDate("logo"));  // 3 >= 2, with the warning
  EXPECT_EQ(log.Count("Cached resource 'AssetBundles/logo' version is higher than required."), 1);
  EXPECT_EQ(service.GetCachedResourcePath("logo"),
            (dir_.Data() / "AssetBundles/logo.png").string());
  // The cached version is 2. Asking for 1 succeeds with a warning, asking for 2 succeeds, and
  // asking for 3 means the file is out of date.
  EXPECT_TRUE(service.IsTemporaryResourceUpToDate("https://x/a.png", 1));
  EXPECT_EQ(log.Count("Cached resource for URL 'https://x/a.png' version is higher than required."),
            1);
  EXPECT_TRUE(service.IsTemporaryResourceUpToDate("https://x/a.png", 2));
  EXPECT_FALSE(service.IsTemporaryResourceUpToDate("https://x/a.png", 3));
  // The meta is readable and its version matches, but its .png does not exist, so the address does
  // not count as cached.
  EXPECT_FALSE(service.IsTemporaryResourceUpToDate("https://x/b.png", 1));
  EXPECT_FALSE(service.IsTemporaryResourceUpToDate("https://x/c.png", 1));

  service.DeleteTemporaryResource("https://x/a.png");
  service.DeleteCachedResource("logo");
  EXPECT_FALSE(service.IsTemporaryResourceUpToDate("https://x/a.png", 1));
  // Deleting takes both files of the pair, including the data file that only the meta's extension
  // leads to.
  EXPECT_FALSE(fs::exists(dir_.Data() / "AssetBundles/logo.png"));
  EXPECT_FALSE(fs::exists(dir_.Data() / "AssetBundles/logo.meta"));
}

TEST_F(AssetsCacheTest, StartRemovesUndefinedResourcesButKeepsConfiguredOnesWithExtensions) {
  Plant("AssetBundles/logo", 2, ".png");             // configured; its data file has an extension
  Plant("AssetBundles/skins/low", 1, "");            // configured variant
  Plant("AssetBundles/gone/deep/thing", 1, ".mp4");  // no longer configured
  AssetsDirectory::Write(dir_.Data() / "AssetBundles/skins/low.meta.tmp", "{}");  // torn write
  // The meta of "logo" refers to logo.png, so this file has the configured name but nothing points
  // to it, and it has to go.
  AssetsDirectory::Write(dir_.Data() / "AssetBundles/logo", "orphan without extension");
  AssetsDirectory::Write(dir_.Data() / "AssetBundles/x.download.1.2", "partial transfer");
  LogCapture log;
  Start();
  EXPECT_EQ(dir_.DataFiles(),
            (std::set<std::string>{"AssetBundles/logo.meta", "AssetBundles/logo.png",
                                   "AssetBundles/skins/low", "AssetBundles/skins/low.meta"}));
  EXPECT_FALSE(fs::exists(dir_.Data() / "AssetBundles/gone"));  // emptied directories go too
  // Only the resource missing from the configuration is reported. The torn meta, the orphan and
  // the partial transfer are removed too, but do not add to this line's count.
  EXPECT_EQ(log.Count("Removed undefined assets resource from the cache: "), 1);
}

// The access time the service sets when it serves a file is what keeps it: the file system's
// own access time stays far back, as on a mount that never updates it.
TEST_F(AssetsCacheTest, TemporaryFilesStayWhileServedAndGoAfterTheRetention) {
  const std::string used = "Temp/" + TemporaryResourceName("https://x/used.png");
  const std::string idle = "Temp/" + TemporaryResourceName("https://x/idle.png");
  // The service's clock runs behind the file system's, so a read that moves the access time
  // by itself (relatime) after the service set it shows.
  clock_.now -= std::chrono::seconds(10);
  const TimePoint start = clock_.now;
  {
    AssetsService& service = Start();
    // Planted after the start so that the clean-up does not run over them yet. "used" needs a real
    // PNG because it is loaded below; "idle" is never opened, so plain text will do.
    Plant(used, 1, ".png", PngBytes());
    Plant(idle, 1, ".png");
    // Both data files now look 30 days old. Serving "used" moves its time up to the service's
    // clock, while "idle" keeps the old one.
    SetAccessTime(dir_.Data() / (used + ".png"), start - std::chrono::hours(24 * 30));
    SetAccessTime(dir_.Data() / (idle + ".png"), start - std::chrono::hours(24 * 30));
    ASSERT_TRUE(service.LoadTemporaryTexture("https://x/used.png", 1)->IsSuccessful());
    service.Deinitialize();
  }
  EXPECT_EQ(AccessTime(dir_.Data() / (used + ".png")),
            std::chrono::time_point_cast<std::chrono::seconds>(start));
  struct Case {
    int days;
    bool usedKept;
  };
  // Counted from the moment "used" was served, 6 days keep it and 8 days do not. "idle" is already
  // 36 days old in the first round, so each round removes exactly one file pair and logs one line.
  for (const Case& c : {Case{6, true}, Case{8, false}}) {
    clock_.now = start + std::chrono::hours(24 * c.days);
    LogCapture log;
    // Starting runs the clean-up. Nothing is served before the stop, so the access time of "used"
    // is still the original one in the second round.
    Start().Deinitialize();
    EXPECT_EQ(fs::exists(dir_.Data() / (used + ".png")), c.usedKept) << c.days;
    EXPECT_EQ(fs::exists(dir_.Data() / (used + ".meta")), c.usedKept) << c.days;
    EXPECT_FALSE(fs::exists(dir_.Data() / (idle + ".png"))) << c.days;
    EXPECT_EQ(log.Count("Removed unused assets temporary file from the cache: "), 1) << c.days;
  }
  EXPECT_TRUE(fs::exists(dir_.Data() / "Temp"));  // empty directories stay
}

// Identifiers and paths come from a node that can be patched remotely; a meta is a file on
// disk. None of them may reach a file outside the cache.
TEST_F(AssetsCacheTest, PathsThatWouldLeaveTheCacheAreRefused) {
  const fs::path outside = dir_.Root() / "outside.txt";
  AssetsDirectory::Write(outside, "keep me");
  AssetsDirectory::Write(dir_.Root() / "streaming-secret", "keep me");
  // A tampered meta whose extension walks out of the cache.
  const std::string tampered = "Temp/" + TemporaryResourceName("https://x/t.png");
  // Appended to the base name, the extension climbs three levels: out of the name, out of Temp and
  // out of the data folder.
  AssetsDirectory::Write(dir_.Data() / (tampered + ".meta"),
                         R"({"fileVersion": 1, "fileExtension": "/../../../outside.txt"})");
  // No configured resource is called "evil", so the start-up clean-up meets this meta as an
  // undefined resource and must remove it without following its extension.
  AssetsDirectory::Write(dir_.Data() / "AssetBundles/evil.meta",
                         R"({"fileVersion": 1, "fileExtension": "/../../outside.txt"})");
  // One resource for each way out: a relative, an absolute and an empty identifier, a variant
  // identifier, the former location, and a relative and an absolute streaming path.
  const std::string node = R"({"serverConfig": {"url": "http://127.0.0.1:9/"}, "resources": [
      {"identifier": "../../outside.txt", "defaultVariant": {}},
      {"identifier": "/abs", "defaultVariant": {}},
      {"identifier": "", "defaultVariant": {}},
      {"identifier": "ok", "variants": [{"identifier": "../../../outside.txt"}]},
      {"identifier": "legacy", "defaultVariant": {"serverRelativePath": "a/../../../outside.txt"}},
      {"identifier": "shipped", "defaultVariant": {"streamingAssetsPath": "../streaming-secret"}},
      {"identifier": "shippedAbs", "defaultVariant": {"streamingAssetsPath": "/etc/passwd"}}]})";
  AssetsService& service = Start(node);
  struct Case {
    const char* resource;
    std::optional<std::string> variant;
  };
  for (const Case& c : {Case{"../../outside.txt", {}}, Case{"/abs", {}}, Case{"", {}},
                        Case{"ok", "../../../outside.txt"}, Case{"legacy", {}}, Case{"shipped", {}},
                        Case{"shippedAbs", {}}}) {
    // Asking, deleting and loading must each refuse the resource. Deleting matters most, since a
    // path that got through would remove the file outside.
    EXPECT_THROW(service.IsResourceUpToDate(c.resource, c.variant), ArgumentException)
        << c.resource;
    EXPECT_THROW(service.DeleteCachedResource(c.resource, c.variant), ArgumentException)
        << c.resource;
    EXPECT_THROW(service.LoadTexture(c.resource, c.variant), ArgumentException) << c.resource;
  }
  // A bad temporary meta is treated as not cached, without an exception, unlike the configured
  // resources above.
  EXPECT_FALSE(service.GetCachedTemporaryResourcePath("https://x/t.png"));
  EXPECT_FALSE(service.IsTemporaryResourceUpToDate("https://x/t.png", 1));
  service.DeleteTemporaryResource("https://x/t.png");
  service.Deinitialize();
  Start(node);  // the start-up clean-up again, with the tampered metas gone by now
  EXPECT_EQ(AssetsDirectory::Read(outside), "keep me");
  EXPECT_EQ(AssetsDirectory::Read(dir_.Root() / "streaming-secret"), "keep me");
  // The tampered metas are gone as well, so refusing their paths does not leave them behind in the
  // cache.
  EXPECT_TRUE(dir_.DataFiles().empty());
}

TEST_F(AssetsCacheTest, LoadsFromStreamingAssetsTheCacheAndTheLegacyLocation) {
  // The two images differ in width, 3 here and 5 for the icon, so the checks below show which file
  // was really loaded.
  AssetsDirectory::Write(dir_.Streaming() / "shipped/logo.png", PngBytes(3, 3));
  const std::string node = R"({"serverConfig": {"url": "http://127.0.0.1:9/"}, "resources": [
      {"identifier": "logo", "defaultVariant": {"streamingAssetsPath": "shipped/logo.png",
                                                "versionInStreamingAssets": 2}},
      {"identifier": "icon", "defaultVariant": {"serverRelativePath": "/old/icon"}}]})";
  AssetsService& service = Start(node);
  Plant("AssetBundles/old/icon", 1, "", PngBytes(5, 5));  // where an older build kept it
  LogCapture log;
  auto logo = service.LoadTexture("logo");
  ASSERT_TRUE(logo->IsDone());
  ASSERT_TRUE(logo->IsSuccessful()) << logo->Error();
  EXPECT_EQ(logo->LoadedTexture->width, 3);
  EXPECT_EQ(log.Count("Resource \"logo\" version in streaming assets is higher than required."), 1);
  EXPECT_EQ(log.Count("Loading resource \"logo\" from streaming assets..."), 1);

  auto icon = service.LoadTexture("icon");
  ASSERT_TRUE(icon->IsSuccessful()) << icon->Error();
  EXPECT_EQ(icon->LoadedTexture->width, 5);
  EXPECT_EQ(log.Count("Moving resource \"icon\" to the new path..."), 1);
  // Data and meta both moved to the path made from the identifier, and nothing stays at the old
  // location.
  EXPECT_EQ(dir_.DataFiles(),
            (std::set<std::string>{"AssetBundles/icon", "AssetBundles/icon.meta"}));
  EXPECT_EQ(icon->State(), AssetRequestState::Idle);
  EXPECT_EQ(icon->Progress(), 1.f);
}

TEST_F(AssetsCacheTest, BundlesLoadOverFramesOrFromMemory) {
  // The large entry makes the load last longer than one frame, which the progress check below
  // depends on.
  Plant("AssetBundles/skins/high", 1, "",
        WriteBundleArchive("skins-high", {{"car.json", "{}"}, {"big", std::string(700000, 'x')}}));
  AssetsService& service = Start();
  LogCapture log;
  std::vector<float> progress;
  int finished = 0;
  auto request = service.LoadBundle(
      "skins", "high", [&](BundleRequest&) { ++finished; },
      [&](BundleRequest& r) { progress.push_back(r.Progress()); });
  EXPECT_EQ(request->State(), AssetRequestState::Loading);
  request->CancelDownload();  // loading, not downloading: only the warning
  EXPECT_EQ(log.Count("Cannot cancel request which is currently not downloading file."), 1);
  ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }, &service));
  ASSERT_TRUE(request->IsSuccessful()) << request->Error();
  EXPECT_EQ(finished, 1);
  EXPECT_GE(progress.size(), 2u);  // some frames between start and end
  EXPECT_EQ(request->Bundle->name(), "skins-high");

  // Loaded already: the variant's bundle name finds it in memory, at once.
  auto again = service.LoadBundle("skins", "high");
  EXPECT_TRUE(again->IsSuccessful());
  EXPECT_EQ(again->Bundle, request->Bundle);
  EXPECT_EQ(log.Count("Loading asset bundle \"skins-high\" from memory..."), 1);
  // Loaded bundles are found by name through a static look-up, so this one is unloaded here and
  // not left in memory for later tests.
  request->Bundle->Unload();
}

TEST_F(AssetsCacheTest, ABundleStillLoadingAtStopEndsWithoutABundle) {
  Plant("AssetBundles/skins/low", 1, "",
        WriteBundleArchive("skins-low", {{"big", std::string(2000000, 'x')}}));
  AssetsService& service = Start();
  auto request = service.LoadBundle("skins", "low");
  // One frame begins the work, and the two million bytes keep it from finishing, so the stop below
  // meets a load in progress.
  service.Frame();
  ASSERT_FALSE(request->IsDone());
  service.Deinitialize();
  EXPECT_TRUE(request->IsDone());
  EXPECT_FALSE(request->IsSuccessful());
  EXPECT_FALSE(request->Bundle);
  // The interrupted load must not leave a bundle that a later look-up by name could find.
  EXPECT_FALSE(AssetBundle::FindLoaded("skins-low"));
}

TEST_F(AssetsCacheTest, CorruptCachedTextureFailsWithLoadStatus) {
  // The meta and its data file are both in order, so the look-up succeeds and the failure comes
  // from decoding: a GIF is not among the texture formats the error names.
  Plant("Temp/" + TemporaryResourceName("https://x/a.gif"), 1, ".gif", GifBytes());
  AssetsService& service = Start();
  auto request = service.LoadTemporaryTexture("https://x/a.gif", 1);
  ASSERT_TRUE(request->IsDone());
  EXPECT_FALSE(request->IsSuccessful());
  EXPECT_EQ(request->StatusCode(), AssetsRequestStatusCode::ResourceLoadFailed);
  EXPECT_EQ(request->Error(),
            "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
  EXPECT_FALSE(request->LoadedTexture);
}

// What the program's state dump lists: every download, configured or temporary.
TEST_F(AssetsCacheTest, DescribesTheCacheForTheStateDump) {
  Plant("AssetBundles/logo", 2, ".png");
  Plant("Temp/clip_1", 4, ".mp4");
  AssetsDirectory::Write(dir_.Data() / "Temp/gone_2.meta", AssetMetadata{1, "", ".gif"}.ToJson());
  AssetsDirectory::Write(dir_.Data() / "Temp/broken_3.meta", "{");
  // No service is running; the list is built from the data folder alone. Four metas are planted,
  // but the unreadable "broken_3" is left out, which gives three entries.
  const auto cache = DescribeAssetCache(dir_.Data().string());
  ASSERT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache[0].path, "AssetBundles/logo.png");
  EXPECT_EQ(cache[0].kind, "resource");
  EXPECT_EQ(cache[0].version, 2u);
  EXPECT_EQ(cache[1].path, "Temp/clip_1.mp4");
  EXPECT_EQ(cache[1].kind, "temporary");
  EXPECT_TRUE(cache[1].present);
  // The path is put together from the meta's name and its extension, so an entry is listed even
  // when its data file is missing, with present set to false.
  EXPECT_EQ(cache[2].path, "Temp/gone_2.gif");
  EXPECT_FALSE(cache[2].present);
}

}  // namespace
}  // namespace Talvane::Assets
