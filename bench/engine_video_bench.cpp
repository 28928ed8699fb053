// The cross-promotion square's per-frame cost: the video player advancing one 30 fps frame
// of a 512 x 512 clip into a 512 x 512 texture (decode, convert to RGBA rows bottom-up,
// mark for upload), against the peer: a bare libavcodec decode of the same frames with no
// conversion. The ratio of the two frame rates is what our player adds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/Engine.h"
#include "engine/video/VideoPlayer.h"
#include "support/Ratios.h"
#include "support/UniqueTempDir.h"

namespace {

const std::string& Clip() {
  // The clip's folder lives as long as the program (removed at exit).
  static const rampline::testing::UniqueTempDir folder("rampline-bench-video");
  static const std::string path = [] {
    const std::string dir = folder.path().string();
    const std::string command =
        std::string(PROMO_CREATIVES) + " " + dir + " --apps 1 --seconds 4 --size 512 > /dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    return dir + "/creatives/square-1.mp4";
  }();
  return path;
}

void BM_SquareFrame(benchmark::State& state) {
  rampline::engine::Engine engine{rampline::engine::EngineConfig{}};
  auto* player =
      engine.CreateObject("Square")->AddComponent<rampline::engine::video::VideoPlayer>();
  player->url = Clip();
  player->isLooping = true;
  player->targetTexture =
      std::make_shared<rampline::engine::Texture>(512, 512, std::vector<uint8_t>(512 * 512 * 4, 0));
  player->Play();
  for (auto _ : state) {
    player->Advance(1.0 / 30.0);
    benchmark::DoNotOptimize(player->targetTexture->version);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SquareFrame)->Unit(benchmark::kMicrosecond);

void BM_BareLibavcodecDecode(benchmark::State& state) {
  AVFormatContext* format = nullptr;
  avformat_open_input(&format, Clip().c_str(), nullptr, nullptr);
  avformat_find_stream_info(format, nullptr);
  const AVCodec* decoder = nullptr;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
  avcodec_open2(codec, decoder, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  for (auto _ : state) {
    // One picture out, rewinding at the end of the clip.
    while (avcodec_receive_frame(codec, frame) != 0) {
      if (av_read_frame(format, packet) < 0) {
        av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
    benchmark::DoNotOptimize(frame->data[0]);
  }
  state.SetItemsProcessed(state.iterations());
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}
BENCHMARK(BM_BareLibavcodecDecode)->Unit(benchmark::kMicrosecond);

RAMPLINE_BENCH_RATIO("cross-promotion square frame", "BM_SquareFrame", "BM_BareLibavcodecDecode");

}  // namespace
