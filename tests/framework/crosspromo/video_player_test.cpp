// The video player on a generated clip: decoded pictures reach the texture (rows
// bottom-up, scaled to its size), the clip ends once after its duration or loops, and with
// decoding off it lasts as long without touching the texture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/Engine.h"
#include "engine/video/VideoPlayer.h"
#include "support/UniqueTempDir.h"

#ifdef PROMO_CREATIVES
namespace rampline::engine::video {
namespace {

struct Clip {
  testing::UniqueTempDir dir{"rampline-video"};
  std::string path = (dir.path() / "creatives" / "square-1.mp4").string();
  Clip() {
    const std::string command = std::string(PROMO_CREATIVES) + " " + dir.path().string() +
                                " --apps 1 --seconds 1 --size 64 > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
};

TEST(VideoPlayerTest, DecodesIntoTheTextureAndEndsAfterItsDuration) {
  for (bool decode : {true, false}) {
    SCOPED_TRACE(decode ? "decoding" : "headless");
    Clip clip;
    VideoPlayer::SetDecodingEnabled(decode);
    Engine engine{EngineConfig{}};
    auto* player = engine.CreateObject("Player")->AddComponent<VideoPlayer>();
    player->url = clip.path;
    player->targetTexture = std::make_shared<Texture>(32, 32, std::vector<uint8_t>(32 * 32 * 4, 0));
    int ends = 0;
    player->loopPointReached.Subscribe([&](VideoPlayer&) { ++ends; });
    player->Play();
    EXPECT_NEAR(player->duration(), 1.0, 0.05);
    const uint64_t before = player->targetTexture->version;
    player->Advance(0.1);
    EXPECT_EQ(player->targetTexture->version != before, decode);
    if (decode) {
      // The app's tint: the chroma of app 1 gives a strong red over blue.
      const auto& px = player->targetTexture->rgba;
      EXPECT_GT(px[0], px[2]);
      EXPECT_EQ(px[3], 255);
    }
    for (int i = 0; i < 9; ++i) player->Advance(0.1);
    player->Advance(0.05);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->isPlaying());
    // Looping starts again and reports each end.
    player->isLooping = true;
    player->Play();
    for (int i = 0; i < 25; ++i) player->Advance(0.1);
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(player->isPlaying());
  }
  VideoPlayer::SetDecodingEnabled(true);
}

TEST(VideoPlayerTest, UnreadableFileEndsAtOnce) {
  Engine engine{EngineConfig{}};
  auto* player = engine.CreateObject("Player")->AddComponent<VideoPlayer>();
  player->url = "/nonexistent/clip.mp4";
  int ends = 0;
  player->loopPointReached.Subscribe([&](VideoPlayer&) { ++ends; });
  player->Play();
  player->Advance(0.016);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(player->isPlaying());
}

}  // namespace
}  // namespace rampline::engine::video
#endif
