// The facade starts the assets service from the shipped document, puts it in the Assets
// slot after the frame host, and the frame host's frames carry its bundle loads.
#include <gtest/gtest.h>

#include "assets_test_support.h"
#include "engine/MemoryPreferenceStore.h"
#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetMetadata.h"
#include "framework/assets/AssetsTypes.h"
#include "framework/assets/TemporaryResourceName.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Core.h"
#include "framework/core/FrameHostService.h"

namespace Talvane::Assets {
namespace {

using namespace testing;

TEST(AssetsFacade, ShippedDocumentFillsTheAssetsSlotAndFramesLoadBundles) {
  RegisterAssetsTypes();
  auto prefs = rampline::engine::MakeMemoryPreferenceStore();
  AssetsDirectory dir;
  const std::string url = "https://promo.example.com/bundles/pack.bundle";
  // The archive and its .meta file share one base name made from the URL, so the load below finds
  // both already on disk.
  const std::string base = "Temp/" + TemporaryResourceName(url);
  AssetsDirectory::Write(dir.Data() / base, WriteBundleArchive("facade-pack", {{"a", "1"}}));
  AssetsDirectory::Write(dir.Data() / (base + ".meta"), AssetMetadata{1, "", ""}.ToJson());

  CoreEnvironment environment;
  // A raw pointer goes in while this test keeps ownership, which is why the preference store is
  // set back to null before prefs is destroyed.
  environment.preferences = prefs.get();
  environment.paths.persistentDataPath = dir.Data().string();
  environment.paths.streamingAssetsPath = RAMPLINE_CONTENT_DIR;
  environment.shippedConfigPath = std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json";
  ConfigTools::Reset();
  // Has to follow Reset and come before Core::Initialize, which starts from this configuration.
  ConfigTools::SetExpectedHash(ConfigTools::BuildExpectedHash());
  Core::SetServiceTypes(
      std::vector<std::string>{"Talvane.IFrameHostService", "Talvane.FrameHostService",
                               "Talvane.Assets.IAssetsService", "Talvane.Assets.AssetsService"});
  // Stays empty until the callback runs, so the check also fails if Initialize returns without
  // having called it.
  std::optional<bool> result;
  Core::Initialize(environment, [&result](bool success) { result = success; });
  EXPECT_EQ(result, true);

  auto assets = Core::Assets<IAssetsService>();
  ASSERT_NE(assets, nullptr);
  EXPECT_TRUE(assets->IsInitialized());
  auto host = Core::FrameHost<FrameHostService>();
  ASSERT_NE(host, nullptr);
  auto request = assets->LoadTemporaryBundle(url, 1);
  // Nothing calls the assets service's own Frame here, so the load can advance only through the
  // host. Ten frames is the bound that turns a stuck load into a failure instead of a hang.
  for (int frame = 0; frame < 10 && !request->IsDone(); ++frame) host->Frame(1.f / 60, 1.f / 60);
  ASSERT_TRUE(request->IsSuccessful()) << request->Error();
  EXPECT_EQ(request->Bundle->name(), "facade-pack");
  request->Bundle->Unload();

  Core::ShutDown(true);
  EXPECT_EQ(Core::Assets(), nullptr);
  // Service types, preference store and configuration are static state that would otherwise carry
  // over into the next test.
  Core::SetServiceTypes(std::nullopt);
  ConfigTools::SetPreferenceStore(nullptr);
  ConfigTools::Reset();
  Exceptions::SetThrowExceptions(false);
}

}  // namespace
}  // namespace Talvane::Assets
