#pragma once
// The ".meta" file beside every cached download: the version it was downloaded for, the
// content type the server sent, and the extension the data file carries. Files on disk
// are outside input: the reader accepts only a whole, well-formed record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "framework/core/JsonSerialization.h"

namespace Talvane::Assets {

struct AssetMetadata {
  std::uint32_t fileVersion = 0;
  std::string mimeType;
  std::string fileExtension;  // with its leading dot, or empty

  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(Field("fileVersion", &AssetMetadata::fileVersion).FormerKey("version"),
                           Field("mimeType", &AssetMetadata::mimeType),
                           Field("fileExtension", &AssetMetadata::fileExtension));
  }

  std::string ToJson() const;
  // None for text that is empty, not JSON, not an object, without a version that fits in 32
  // bits, with members of the wrong kind, or with an extension other than the recognised ones
  // (a path is built from it).
  static std::optional<AssetMetadata> Parse(std::string_view text);
};

// The five extensions a download can be given, and none.
bool IsRecognisedExtension(std::string_view extension);
// The extension for a response's Content-Type, matched without its parameters or regard to
// case ("text/html; charset=utf-8" is ".html"); empty for any other type.
std::string ExtensionForContentType(std::string_view contentType);

}  // namespace Talvane::Assets
