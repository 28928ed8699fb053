// The names and records the cache is made of: the address hash and temporary names, the
// meta reader, Content-Type to extension, and the transfer status conversion.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>

#include "framework/assets/AssetMetadata.h"
#include "framework/assets/AssetsRequestStatusCode.h"
#include "framework/assets/TemporaryResourceName.h"
#include "support/UniqueTempDir.h"

namespace Talvane::Assets {
namespace {

// Expected values computed outside this code base (a separate script over the address's
// UTF-16 units).
TEST(AddressHash, MatchesValuesComputedElsewhere) {
  struct Case {
    const char* url;
    std::int32_t hash;
    const char* printed;
  };
  for (const Case& c : {
           Case{"https://cdn.example.com/promo/video.mp4", -2032938566, "2032938566"},
           Case{"http://127.0.0.1/a.png", -311476758, "311476758"},
           Case{"a", 372029373, "372029373"},
           Case{"", 371857150, "371857150"},
           // U+1F600 is a surrogate pair in UTF-16.
           Case{"https://x/\xF0\x9F\x98\x80.png", -1173078692, "1173078692"},
           Case{"https://x/caf\xC3\xA9.jpg", 1320828828, "1320828828"},
           // The most negative value: its absolute value does not exist, the sign stays.
           Case{"\xD0\x90R\xED\x91\xB4\xE8\x8C\xA4", std::numeric_limits<std::int32_t>::min(),
                "-2147483648"},
       }) {
    EXPECT_EQ(AddressHash(c.url), c.hash) << c.url;
    EXPECT_EQ(AbsoluteHashText(AddressHash(c.url)), c.printed) << c.url;
  }
}

TEST(AddressHash, StopsAtTheFirstZeroUnit) {
  EXPECT_EQ(AddressHash(std::string("a\0bc", 4)), AddressHash("a"));
}

// A last segment beyond the file system's name limit is named by hashes alone, so its
// file and meta file can be written at all; two such addresses get two names.
TEST(TemporaryResourceName, ATooLongFileNameIsNamedByHash) {
  const std::string first = "https://cdn.example.com/" + std::string(300, 'v') + "1.mp4";
  const std::string second = "https://cdn.example.com/" + std::string(300, 'v') + "2.mp4";
  const std::string name = TemporaryResourceName(first);
  EXPECT_LE(name.size(), kMaxTemporaryNameBytes);
  EXPECT_EQ(name.rfind("long_", 0), 0u) << name;
  EXPECT_EQ(name, TemporaryResourceName(first)) << "the same address, the same name";
  EXPECT_NE(name, TemporaryResourceName(second));
  rampline::testing::UniqueTempDir dir("rampline-long-names");
  for (const char* suffix : {".mp4", ".meta", ".meta.tmp"}) {
    std::ofstream out(dir.path() / (name + suffix));
    EXPECT_TRUE(out.good()) << suffix;
  }
  // At the limit the file name is still used.
  const std::string fits = "https://x/" + std::string(kMaxTemporaryNameBytes - 12, 'a') + ".mp4";
  EXPECT_EQ(TemporaryResourceName(fits).rfind("aaa", 0), 0u);
}

TEST(TemporaryResourceName, IsOneSegmentMadeOfTheFileNameAndTheHash) {
  struct Case {
    const char* url;
    const char* stem;
  };
  for (const Case& c : {
           Case{"https://cdn.example.com/promo/video.mp4", "video_"},
           Case{"https://x/a.b.png", "a.b_"},
           Case{"https://x/noextension", "noextension_"},
           Case{"https://x/..", "._"},
           Case{"https://x/%2e%2e%2fetc", "%2e%2e%2fetc_"},  // never decoded
           Case{"https://x/a\\..\\..\\b.png", "b_"},
           Case{"https://x/dir/", "_"},
       }) {
    const std::string name = TemporaryResourceName(c.url);
    EXPECT_EQ(name, c.stem + AbsoluteHashText(AddressHash(c.url))) << c.url;
    EXPECT_EQ(name.find('/'), std::string::npos) << c.url;
    EXPECT_NE(name, "..");
  }
}

TEST(AssetMetadata, ReadsWhatItWritesAndTheFormerVersionKey) {
  AssetMetadata meta{7, "image/png", ".png"};
  const auto read = AssetMetadata::Parse(meta.ToJson());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->fileVersion, 7u);
  EXPECT_EQ(read->mimeType, "image/png");
  EXPECT_EQ(read->fileExtension, ".png");
  const auto former = AssetMetadata::Parse(R"({"version": 3, "fileExtension": ""})");
  ASSERT_TRUE(former);
  EXPECT_EQ(former->fileVersion, 3u);
}

TEST(AssetMetadata, RefusesAnythingButAWholeRecord) {
  for (const char* text : {
           "",
           "   ",
           R"({"fileVersion": 1, "mimeType": "image/p)",  // truncated
           "not json",
           "[1]",
           R"({"mimeType": "image/png"})",    // no version
           R"({"fileVersion": 4294967296})",  // beyond 32 bits
           R"({"fileVersion": -1})",
           R"({"fileVersion": "1"})",
           R"({"fileVersion": 1.5})",
           R"({"fileVersion": 1, "fileExtension": 5})",
           R"({"fileVersion": 1, "fileExtension": "/../../outside.txt"})",  // a path from a meta
           R"({"fileVersion": 1, "fileExtension": ".exe"})",
       }) {
    EXPECT_FALSE(AssetMetadata::Parse(text)) << text;
  }
  EXPECT_TRUE(AssetMetadata::Parse(R"({"fileVersion": 4294967295})"));
}

TEST(ContentType, MapsToTheFiveExtensionsWithoutParametersOrCase) {
  struct Case {
    const char* type;
    const char* extension;
  };
  for (const Case& c :
       {Case{"video/mp4", ".mp4"}, Case{"text/html; charset=utf-8", ".html"},
        Case{"IMAGE/PNG", ".png"}, Case{"image/gif", ".gif"}, Case{"image/jpg", ".jpg"},
        Case{" image/jpeg ;q=1", ".jpg"}, Case{"application/octet-stream", ""}, Case{"", ""},
        Case{"image/pngx", ""}}) {
    EXPECT_EQ(ExtensionForContentType(c.type), c.extension) << c.type;
  }
}

TEST(AssetsRequestStatusCode, ConvertsTransferStatuses) {
  struct Case {
    int transfer;
    int asset;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{100, 100}, Case{101, 101}, Case{102, 100},
        Case{400, 400}, Case{401, 401}, Case{500, 500}, Case{404, 1}, Case{-3, 1}}) {
    EXPECT_EQ(AssetsRequestStatusCode::AnalyzeFileDownloaderStatusCode(c.transfer), c.asset)
        << c.transfer;
  }
}

}  // namespace
}  // namespace Talvane::Assets
