// Any byte string as a ".meta" file: the reader refuses it or gives a record whose extension is
// one a path may be built from, and which reads back the same after being written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/assets/AssetMetadata.h"

using Talvane::Assets::AssetMetadata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto meta = AssetMetadata::Parse(text);
  if (!meta) return 0;
  if (!Talvane::Assets::IsRecognisedExtension(meta->fileExtension)) std::abort();
  const auto again = AssetMetadata::Parse(meta->ToJson());
  if (!again || again->fileVersion != meta->fileVersion || again->mimeType != meta->mimeType ||
      again->fileExtension != meta->fileExtension) {
    std::abort();
  }
  return 0;
}
