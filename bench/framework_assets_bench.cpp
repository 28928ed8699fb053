// The assets cache's hot paths: the start-up pruning of a temporary directory of 2,000
// entries (nothing old enough to go) against a bare recursive walk of the same directory; a
// warm IsTemporaryResourceUpToDate; and a 512 x 512 PNG decoded by our texture path (stb_image,
// header check, rows turned) against libpng's simplified reader, each with its ratio line.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stb_image_write.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/assets/AssetCache.h"
#include "framework/assets/AssetMetadata.h"
#include "framework/assets/AssetTextureDecoder.h"
#include "framework/assets/AssetsService.h"
#include "framework/assets/TemporaryResourceName.h"
#include "framework/core/Config.h"
#include "framework/core/FileUtility.h"
#include "framework/core/JsonSerialization.h"
#include "support/Ratios.h"
#include "support/UniqueTempDir.h"

namespace {

namespace fs = std::filesystem;
using Talvane::Assets::AssetCache;
using Talvane::Assets::AssetMetadata;
using Talvane::Assets::DiskFileOperations;

// A data directory holding `entries` temporary downloads (meta + data), removed at exit.
struct CacheDirectory {
  fs::path root;
  // Each entry becomes two files with a shared base name, so entry 1 is creative1_7919.png and
  // creative1_7919.meta, and 2,000 entries leave 4,000 files. With zero entries only the empty
  // Temp folder is made, which WarmUpToDate fills itself.
  explicit CacheDirectory(int entries) {
    root = rampline::testing::MakeUniqueTempDir("rampline-assets-bench");
    fs::create_directories(root / "Temp");
    const std::string meta = AssetMetadata{1, "image/png", ".png"}.ToJson();
    for (int i = 0; i < entries; ++i) {
      const fs::path base =
          root / "Temp" / ("creative" + std::to_string(i) + "_" + std::to_string(i * 7919));
      std::ofstream(base.string() + ".png", std::ios::binary) << std::string(256, 'p');
      std::ofstream(base.string() + ".meta", std::ios::binary) << meta;
    }
  }
  // The error_code overload reports a failed removal instead of throwing; an exception leaving a
  // destructor would end the process.
  ~CacheDirectory() {
    std::error_code error;
    fs::remove_all(root, error);
  }
};

// The directory is built on the first call and then shared, so PruneOurs and PruneWalk go over the
// same files. That comparison holds only while pruning deletes nothing.
CacheDirectory& TwoThousand() {
  static CacheDirectory directory(2000);
  return directory;
}

void PruneOurs(benchmark::State& state) {
  DiskFileOperations files;
  const std::string root = (TwoThousand().root / "Temp").string();
  // One time is taken before the loop. The files were written moments earlier, far inside the 24 *
  // 7 = 168 hour limit, so each iteration meets an unchanged directory.
  const auto now = std::chrono::system_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(AssetCache::PruneUnused(files, root, now, std::chrono::hours(24 * 7)));
  }
  // Items are entries, not files. The literal has to stay equal to the count given in TwoThousand,
  // here and in PruneWalk.
  state.SetItemsProcessed(state.iterations() * 2000);
}

void PruneWalk(benchmark::State& state) {
  const fs::path root = TwoThousand().root / "Temp";
  for (auto _ : state) {
    std::size_t count = 0;
    // The bool adds 0 or 1, so a full walk ends at 4,000: both files of each entry count.
    for (const auto& entry : fs::recursive_directory_iterator(root))
      count += entry.is_regular_file();
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * 2000);
}

// The directory, the base path and the two files are put in place before the service is
// initialised, so the timed loop asks about a resource that is already on disk.
void WarmUpToDate(benchmark::State& state) {
  CacheDirectory directory(0);
  Talvane::FileUtility::SetBaseDirectory(Talvane::TargetDirectory::PersistentDataPath,
                                         directory.root.string());
  const std::string url = "https://promo.example.com/creatives/video_1234.mp4";
  // The file name comes from the framework's own naming function rather than a literal, so it
  // follows any change to the naming scheme.
  const fs::path base = directory.root / ("Temp/" + Talvane::Assets::TemporaryResourceName(url));
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // service starts. An ofstream does not create folders, hence the need for Temp to exist.
  std::ofstream(base.string() + ".mp4", std::ios::binary) << "video";
  // The 3 stored here is the same number the loop passes with the URL; change both together, or
  // the benchmark times a different answer.
  std::ofstream(base.string() + ".meta", std::ios::binary)
      << AssetMetadata{3, "video/mp4", ".mp4"}.ToJson();
  auto service = std::make_shared<Talvane::Assets::AssetsService>();
  service->UseConfig(std::make_shared<Talvane::Config>(
      Talvane::Serialization::Json::GetPropertyTreeFromJson(R"({"CoreAssets": {}})")));
  service->Initialize();
  for (auto _ : state) benchmark::DoNotOptimize(service->IsTemporaryResourceUpToDate(url, 3));
  service->Deinitialize();
  // The base directory setting outlives this function, while the folder is deleted when
  // `directory` goes out of scope, so the path is replaced first.
  Talvane::FileUtility::SetBaseDirectory(Talvane::TargetDirectory::PersistentDataPath, "");
}

// A 512 x 512 picture with detail (a gradient with noise), so the PNG is not trivially small.
const std::string& Picture() {
  // The picture is encoded once, and both decoders fetch it before their loops, so encoding stays
  // out of the timings and both read identical bytes.
  static const std::string png = [] {
    std::vector<unsigned char> pixels(512 * 512 * 4);
    unsigned seed = 12345;
    for (int y = 0; y < 512; ++y) {
      for (int x = 0; x < 512; ++x) {
        // Unsigned arithmetic wraps by definition, and the fixed seed gives the same noise on each
        // run.
        seed = seed * 1103515245u + 12345u;
        // Four bytes per pixel, row by row: x = 2, y = 1 starts at (512 + 2) * 4 = 2056.
        unsigned char* p = &pixels[(static_cast<std::size_t>(y) * 512 + x) * 4];
        p[0] = static_cast<unsigned char>(x / 2);
        p[1] = static_cast<unsigned char>(y / 2);
        // The noise comes from bits 16 to 21, giving 0 to 63, because the low bits of such a
        // generator repeat after short periods.
        p[2] = static_cast<unsigned char>((seed >> 16) & 0x3F);
        p[3] = 255;
      }
    }
    std::string out;
    // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
    // string through the context argument. Appending works however many pieces arrive. The last
    // argument is the row length, 512 * 4 = 2048 bytes.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                     static_cast<std::size_t>(size));
        },
        &out, 512, 512, 4, pixels.data(), 512 * 4);
    return out;
  }();
  return png;
}

void DecodeOurs(benchmark::State& state) {
  const std::string& png = Picture();
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
  for (auto _ : state) {
    auto texture = Talvane::Assets::AssetTextureDecoder::Decode(bytes, "bench");
    if (!texture) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(texture);
  }
  // The rate counts compressed PNG bytes, not decoded pixels; DecodeLibpng does the same, so the
  // two rates can be compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.size()));
}

void DecodeLibpng(benchmark::State& state) {
  const std::string& png = Picture();
  // Kept outside the loop, so the 512 * 512 * 4 = 1,048,576 bytes are allocated once and later
  // resizes change nothing.
  std::vector<unsigned char> pixels;
  for (auto _ : state) {
    // libpng requires a zeroed structure with its version set before reading begins, and each
    // decode needs a fresh one.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
      state.SkipWithError("libpng refused the picture");
      break;
    }
    // The format is set after the header is read, which fills in the file's own format, and before
    // the size macro, which computes from it.
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A negative row stride writes bottom-up, as the engine's textures run.
    if (!png_image_finish_read(&image, nullptr, pixels.data(),
                               -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image)), nullptr)) {
      state.SkipWithError("libpng failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * png.size()));
}

// The initialiser runs before main, so the benchmarks are registered by the time the library looks
// for them; the bool exists only to trigger it.
const bool kRegistered = [] {
  benchmark::RegisterBenchmark("prune/ours", PruneOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("prune/walk", PruneWalk)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("uptodate/warm", WarmUpToDate);
  benchmark::RegisterBenchmark("decode/ours", DecodeOurs)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("decode/libpng", DecodeLibpng)->Unit(benchmark::kMicrosecond);
  return true;
}();
// The last two arguments must match the registered names exactly.
RAMPLINE_BENCH_RATIO("asset cache prune, 2000 entries", "prune/ours", "prune/walk");
RAMPLINE_BENCH_RATIO("PNG decode 512x512", "decode/ours", "decode/libpng");

}  // namespace
