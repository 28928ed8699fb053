// Pictures become textures only as whole PNG or JPEG files within the size limit, sized
// from the header before decoding; bundle archives load in slices and are known by name
// while loaded.
#include <gtest/gtest.h>

#include <cstring>

#include "assets_test_support.h"
#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetTextureDecoder.h"

namespace Talvane::Assets {
namespace {

using namespace testing;

// The view borrows the string's memory. Passing a temporary straight into Decode works because it
// lives until the end of the full expression; a stored span would dangle.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A PNG whose header claims `width` × `height` (the pixel data is a stub).
std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
  std::string png = PngBytes(1, 1);
  auto put = [&](std::size_t at, std::uint32_t value) {
    // PNG stores numbers with the highest byte first: 4097 becomes 00 00 10 01. The chunk's
    // checksum is not recomputed, so such a picture serves only to test what happens before
    // decoding.
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  // Signature (8), chunk length (4), "IHDR" (4), then width and height.
  put(16, width);
  put(20, height);
  return png;
}

TEST(AssetTextureDecoder, DecodesPngAndJpegOnly) {
  struct Case {
    std::string bytes;
    bool decodes;
    const char* what;
  };
  // The first half still begins with a valid PNG signature, so the refusal has to come from the
  // missing data and not from the file type.
  std::string corrupt = PngBytes(8, 8);
  corrupt.resize(corrupt.size() / 2);
  // Begins like a JPEG and continues with filler, so it passes a look at the first bytes and has
  // to fail in decoding.
  std::string garbageJpeg = "\xFF\xD8\xFF" + std::string(64, 'x');
  for (const Case& c : {Case{PngBytes(4, 2), true, "png"}, Case{JpegBytes(4, 2), true, "jpeg"},
                        Case{GifBytes(), false, "gif"}, Case{corrupt, false, "truncated png"},
                        Case{garbageJpeg, false, "corrupt jpeg"}, Case{"", false, "empty"},
                        Case{"<html></html>", false, "text"}}) {
    std::string error;
    const auto texture = AssetTextureDecoder::Decode(Bytes(c.bytes), "t", &error);
    EXPECT_EQ(texture != nullptr, c.decodes) << c.what << ": " << error;
    if (texture) {
      EXPECT_EQ(texture->width, 4);
      EXPECT_EQ(texture->height, 2);
      EXPECT_EQ(texture->rgba.size(), 4u * 2u * 4u);
      // PNG is lossless, so red comes back as exactly the 200 that EncodePicture wrote. JPEG may
      // shift it slightly, so only its size is checked.
      if (std::string(c.what) == "png") {
        EXPECT_EQ(texture->rgba[0], 200);
      }
    }
  }
}

TEST(AssetTextureDecoder, RefusesHugeHeadersBeforeDecoding) {
  std::string error;
  // Decoded at four bytes a pixel this would need 40 GB, so the size must be judged from the
  // header alone.
  EXPECT_FALSE(AssetTextureDecoder::Decode(Bytes(PngClaiming(100000, 100000)), "huge", &error));
  EXPECT_EQ(error, "picture larger than the texture limit");
  // One pixel over the limit of 4096 on a single side. The picture is tiny in area, so this shows
  // that the side length is what counts.
  EXPECT_FALSE(AssetTextureDecoder::Decode(Bytes(PngClaiming(4097, 1)), "wide", &error));
  EXPECT_EQ(error, "picture larger than the texture limit");
}

TEST(AssetTextureDecoder, FollowsTheRenderersLowerLimit) {
  // The limit is static and outlives the test; the value set on the last line is what later tests
  // start from.
  AssetTextureDecoder::SetRendererMaxTextureSide(2);
  EXPECT_EQ(AssetTextureDecoder::MaxTextureSide(), 2);
  EXPECT_FALSE(AssetTextureDecoder::Decode(Bytes(PngBytes(4, 2)), "t"));
  // A side equal to the limit is still accepted.
  EXPECT_TRUE(AssetTextureDecoder::Decode(Bytes(PngBytes(2, 2)), "t"));
  AssetTextureDecoder::SetRendererMaxTextureSide(16384);  // a higher limit keeps ours
  EXPECT_EQ(AssetTextureDecoder::MaxTextureSide(), 4096);
  AssetTextureDecoder::SetRendererMaxTextureSide(0);
}

TEST(AssetBundle, LoadsInSlicesWithProgressAndIsKnownWhileLoaded) {
  // At 128 KiB a step, 600 KiB needs at least five steps if each keeps to its budget, so progress
  // can be seen in between.
  const std::string big(600 * 1024, 'b');
  AssetBundleLoad load(
      WriteBundleArchive("slices", {{"a.txt", "alpha"}, {"dir/big.bin", big}, {"c.txt", "gamma"}}));
  // Sampled after unfinished steps only, so the value after the last step is not among them.
  std::vector<float> progress;
  while (!load.Step(128 * 1024)) progress.push_back(load.Progress());
  ASSERT_GE(progress.size(), 1u);
  for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_LT(progress.front(), 1.f);
  ASSERT_TRUE(load.Bundle()) << load.Error();
  const auto bundle = load.Bundle();
  EXPECT_EQ(*bundle->LoadAsset("a.txt"), "alpha");
  EXPECT_EQ(bundle->LoadAsset("dir/big.bin")->size(), big.size());
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 3u);
  EXPECT_EQ(AssetBundle::FindLoaded("slices"), bundle);

  // A second bundle of that name is refused while the first stays loaded.
  AssetBundleLoad again(WriteBundleArchive("slices", {{"a.txt", "other"}}));
  // Step returns true once the load has ended, whether it succeeded or failed; otherwise this loop
  // would never finish.
  while (!again.Step()) {
  }
  EXPECT_FALSE(again.Bundle());
  // The test still holds its pointer, so Unload, and not the last reference going away, is what
  // frees the name.
  bundle->Unload();
  EXPECT_FALSE(AssetBundle::FindLoaded("slices"));
  EXPECT_FALSE(bundle->IsLoaded());
}

TEST(AssetBundle, RefusesMalformedArchives) {
  const std::string good = WriteBundleArchive("bad", {{"a.txt", "alpha"}});
  std::string truncated = good.substr(0, good.size() - 2);
  std::string trailing = good + "x";
  std::string wrongSignature = good;
  wrongSignature[0] = 'X';
  struct Case {
    std::string bytes;
    const char* what;
  };
  // The first four break the bytes of a good archive or leave none. The others are written by
  // WriteBundleArchive itself, so the loader and not the writer has to refuse their names.
  for (const Case& c : {Case{truncated, "truncated"}, Case{trailing, "trailing bytes"},
                        Case{wrongSignature, "signature"}, Case{"", "empty"},
                        Case{WriteBundleArchive("bad", {{"../x", "1"}}), "path leaves"},
                        Case{WriteBundleArchive("bad", {{"/abs", "1"}}), "absolute path"},
                        Case{WriteBundleArchive("bad", {{"a", "1"}, {"a", "2"}}), "repeated"},
                        Case{WriteBundleArchive("", {{"a", "1"}}), "no name"}}) {
    AssetBundleLoad load(c.bytes);
    while (!load.Step()) {
    }
    EXPECT_FALSE(load.Bundle()) << c.what;
    EXPECT_FALSE(load.Error().empty()) << c.what;
  }
  // A refused archive must not leave its name registered, or a later good bundle called "bad"
  // would be turned away.
  EXPECT_FALSE(AssetBundle::FindLoaded("bad"));
}

}  // namespace
}  // namespace Talvane::Assets
