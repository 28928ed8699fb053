#pragma once
// A small video clip a test can play: uncompressed YUV 4:2:0 pictures in the plain
// "YUV4MPEG2" stream format, which the video player's demuxer and raw decoder read with no
// encoder at hand. Each picture is one flat grey level, so a decoded frame is easy to see.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace rampline::testing {

// Writes `frames` pictures of `width` x `height` (even sizes) at `fps` frames a second:
// a clip of frames / fps seconds.
inline void WriteTestVideo(const std::filesystem::path& file, int frames, int fps = 60,
                           int width = 16, int height = 16) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "YUV4MPEG2 W" << width << " H" << height << " F" << fps << ":1 Ip A1:1 C420jpeg\n";
  const std::size_t luma = static_cast<std::size_t>(width) * height;
  for (int i = 0; i < frames; ++i) {
    out << "FRAME\n";
    out << std::string(luma, static_cast<char>(40 + (i * 20) % 180));
    out << std::string(luma / 2, static_cast<char>(128));
  }
}

}  // namespace rampline::testing
