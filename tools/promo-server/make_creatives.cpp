// Makes the promotion server's content under DIR/creatives/: per app a square video
// (MPEG-4 Part 2 in MP4, a colour per app with a bar sweeping across, no sound) and two
// banner pictures (320 x 50 and 728 x 90 PNG), plus the host pages the web views load
// (banner.html, page.html). DIR/queue.json offers every app in each ad unit: the video as
// embedded square, interstitial and rewarded page, the pictures as banners, all tracked on
// the server itself.
//
//   promo-creatives DIR [--apps N] [--seconds S] [--size PIXELS]
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/ToolOptions.h"

namespace {

// Generates a set of test creatives and the queue.json that refers to them. For each app, main
// encodes one MP4 clip through FFmpeg and draws two PNG banners, with colours computed from the
// app number so that runs repeat. It collects the matching queue entries in JSON arrays as it goes
// and writes queue.json last, so a failed clip or banner ends the run before the queue is touched.
// URLs keep a "{{server}}" placeholder, because the server's port is not known here.
constexpr const char* kUsage =
    "usage: promo-creatives DIR [--apps N] [--seconds S] [--size PIXELS]\n"
    "Writes creatives for every ad unit (square videos, banners, host pages) into\n"
    "DIR/creatives and a matching DIR/queue.json for promo-server.\n";

int Usage(const std::string& problem) {
  std::cerr << "promo-creatives: " << problem << "\n" << kUsage;
  return 2;
}

// Sends one frame and drains the packets that are ready, which may be none because an encoder can
// hold frames back. A null frame starts the final flush, after which the encoder accepts no more
// frames.
bool WritePacket(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(codec, packet) == 0) {
    // The encoder counts in 1/30 s, but the muxer may choose another time base when the header is
    // written. With 1/15360, for example, timestamp 3 becomes 1536; without the rescale the clip
    // would play at the wrong speed.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // Takes over the packet's data and leaves the packet blank, so the loop can reuse the same
    // one.
    av_interleaved_write_frame(format, packet);
  }
  av_packet_free(&packet);
  return true;
}

// One clip: `seconds` at 30 frames a second, `size` pixels square.
bool WriteClip(const std::string& path, int app, double seconds, int size) {
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!encoder) return false;
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = size;
  codec->height = size;
  // One tick per frame, which lets the frame index serve directly as the timestamp below.
  codec->time_base = AVRational{1, 30};
  codec->framerate = AVRational{30, 1};
  // The two colour planes have half the width and height of the brightness plane, which is why
  // main insists on an even size.
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->bit_rate = 400000;
  codec->gop_size = 30;
  // MP4 stores the codec headers once for the whole file rather than in the stream. The flag has
  // to be set before the encoder is opened, as that is when the headers are produced.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // The parameters are copied after opening so that they include the headers the encoder has just
  // generated.
  bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
            avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
  stream->time_base = codec->time_base;
  // From here each step runs only if those before it succeeded, while control still reaches the
  // shared cleanup at the end.
  ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
       avformat_write_header(format, nullptr) >= 0;
  AVFrame* frame = av_frame_alloc();
  frame->format = codec->pix_fmt;
  frame->width = size;
  frame->height = size;
  // The buffer is sized from the format, width and height set just above, so those come first.
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  // Fractions of a frame are dropped: 2 seconds give 60 frames, 0.05 seconds give 1.
  const int frames = static_cast<int>(seconds * 30);
  // The remainders keep u within 64 to 191 and v within 73 to 200, so both fit a byte for any
  // positive app number. App 1 gets u = 117 and v = 163.
  const int u = 64 + (app * 53) % 128, v = 200 - (app * 37) % 128;
  for (int i = 0; ok && i < frames; ++i) {
    // The encoder may still refer to the previous picture's buffer; this gives the frame a buffer
    // of its own in that case, so drawing does not alter a picture still in use.
    av_frame_make_writable(frame);
    // The bar's centre moves from 0 towards the right edge: at size 256 with 60 frames, frame 30
    // puts it at 128 and the last frame at 251.
    const int bar = (i * size) / frames;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Rows are linesize bytes apart, which can exceed the width because of padding. At size
        // 256 the bar covers the columns less than 16 from its centre, 31 in all when not cut off
        // by an edge.
        frame->data[0][y * frame->linesize[0] + x] =
            static_cast<uint8_t>(std::abs(x - bar) < size / 16 ? 235 : 90);
      }
    }
    for (int y = 0; y < size / 2; ++y) {
      for (int x = 0; x < size / 2; ++x) {
        frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(u);
        frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(v);
      }
    }
    frame->pts = i;
    ok = WritePacket(format, codec, stream, frame);
  }
  if (ok) {
    // Fetches the frames the encoder still holds. This has to precede the trailer, which completes
    // the file's index.
    WritePacket(format, codec, stream, nullptr);
    av_write_trailer(format);
  }
  av_frame_free(&frame);
  avcodec_free_context(&codec);
  // pb is null when the output was never opened. It is closed before the format context that holds
  // it is freed.
  if (format->pb) avio_closep(&format->pb);
  avformat_free_context(format);
  return ok;
}

// A banner: the app's colour with a light band, its number as that many white blocks.
bool WriteBanner(const std::string& path, int app, int width, int height) {
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  // The remainders keep r within 40 to 219, g within 60 to 209 and b within 51 to 200, so the
  // casts lose nothing. App 1 gets 111, 97, 147.
  const unsigned char r = static_cast<unsigned char>(40 + (app * 71) % 180);
  const unsigned char g = static_cast<unsigned char>(60 + (app * 37) % 150);
  const unsigned char b = static_cast<unsigned char>(200 - (app * 53) % 150);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      const bool band = y > height / 3 && y < height * 2 / 3;
      // Blocks are slightly wider than half the height: 26 pixels in a 50-pixel banner, 46 in a
      // 90-pixel one.
      const int block = x / (height / 2 + 1);
      // Odd blocks are marked, so gaps separate them: app 2 at height 50 fills columns 26 to 51
      // and 78 to 103. The width limits the count to 6 marks at 320 x 50 and 8 at 728 x 90.
      const bool mark = block % 2 == 1 && block / 2 < app && y > height / 4 && y < height * 3 / 4;
      // A mark wins over the band. The sum is capped because r can reach 219, and 219 + 60 would
      // wrap around in a byte.
      pixel[0] = mark ? 255 : band ? static_cast<unsigned char>(std::min(255, r + 60)) : r;
      pixel[1] = mark ? 255 : band ? static_cast<unsigned char>(std::min(255, g + 60)) : g;
      pixel[2] = mark ? 255 : band ? static_cast<unsigned char>(std::min(255, b + 60)) : b;
    }
  }
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

// The page a web view loads: it places the creative the display content names.
bool WriteHostPage(const std::filesystem::path& path, bool video) {
  std::ofstream out(path);
  // "$asset_path_0$" is written literally, for the loader of the page to replace. The video is
  // muted and inline because web views commonly block autoplay with sound.
  out << "<!doctype html>\n<html><body style=\"margin:0;background:#000\">\n"
      << (video ? "<video autoplay muted loop playsinline style=\"width:100%\" "
                  "src=\"$asset_path_0$\"></video>\n"
                : "<img style=\"width:100%\" src=\"$asset_path_0$\">\n")
      << "</body></html>\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (rampline::tools::AsksForHelp(argc, argv)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc < 2) return Usage("missing DIR");
  // DIR has to come first; an option in its place is reported instead of becoming a folder name.
  if (argv[1][0] == '-') return Usage(std::string("unknown option ") + argv[1]);
  const std::filesystem::path dir = argv[1];
  int apps = 3;
  double seconds = 2;
  int size = 256;
  const std::string problem = rampline::tools::ReadOptionPairs(
      argc, argv, 2, [&](const std::string& name, const std::string& value) {
        if (name == "--apps") {
          apps = std::stoi(value);
        } else if (name == "--seconds") {
          seconds = std::stod(value);
        } else if (name == "--size") {
          size = std::stoi(value);
        } else {
          return false;
        }
        return true;
      });
  if (!problem.empty()) return Usage(problem);
  // Below 16 pixels, size / 16 would be 0 and the bar would vanish; an odd size does not fit the
  // half-size colour planes.
  if (apps < 1 || seconds <= 0 || size < 16 || size % 2 != 0) return Usage("bad sizes");
  std::filesystem::create_directories(dir / "creatives");
  if (!WriteHostPage(dir / "creatives" / "banner.html", false) ||
      !WriteHostPage(dir / "creatives" / "page.html", true)) {
    std::cerr << "promo-creatives: cannot write the host pages\n";
    return 1;
  }
  nlohmann::json squares = nlohmann::json::array();
  nlohmann::json banners = nlohmann::json::array();
  nlohmann::json pages = nlohmann::json::array();
  // Counting starts at 1 because the banner shows the number as blocks, and 0 would show none.
  for (int app = 1; app <= apps; ++app) {
    // The ID ends up in the click URL, so it keeps to the letters, digits and dots that
    // promo-server accepts there.
    const std::string id = "com.rampline.promo" + std::to_string(app);
    const std::string file = "square-" + std::to_string(app) + ".mp4";
    if (!WriteClip((dir / "creatives" / file).string(), app, seconds, size)) {
      std::cerr << "promo-creatives: cannot write " << file << "\n";
      return 1;
    }
    const std::string banner = "banner-" + std::to_string(app) + ".png";
    const std::string wideBanner = "banner-" + std::to_string(app) + "-wide.png";
    if (!WriteBanner((dir / "creatives" / banner).string(), app, 320, 50) ||
        !WriteBanner((dir / "creatives" / wideBanner).string(), app, 728, 90)) {
      std::cerr << "promo-creatives: cannot write " << banner << "\n";
      return 1;
    }
    const nlohmann::json element = {{"app_id", id},
                                    {"app_name", "Promo " + std::to_string(app)},
                                    {"app_type", "game"},
                                    {"click_url", "{{server}}/track/click/" + id},
                                    {"impression_url", "{{server}}/track/impression/" + id}};
    // Each call copies the common fields, so the entries of one app differ only in their assets.
    auto with = [&](nlohmann::json assets) {
      nlohmann::json entry = element;
      entry["assets"] = std::move(assets);
      return entry;
    };
    squares.push_back(with({{"video", "{{server}}/creatives/" + file}}));
    banners.push_back(with({{"standard", "{{server}}/creatives/" + banner},
                            {"ipad", "{{server}}/creatives/" + wideBanner}}));
    // Reuses the square clip inside the host page; the same list serves both interstitial and
    // rewarded below.
    pages.push_back(with(
        {{"html", "{{server}}/creatives/page.html"}, {"video", "{{server}}/creatives/" + file}}));
  }
  nlohmann::json queue = {
      {"app", "com.rampline.carstunt"},
      {"ad_units",
       {{"video", squares}, {"banner", banners}, {"interstitial", pages}, {"rewarded", pages}}}};
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // success line is printed.
  std::ofstream(dir / "queue.json") << queue.dump(2) << "\n";
  std::printf("wrote %d creatives and queue.json under %s\n", apps, dir.string().c_str());
  return 0;
}
