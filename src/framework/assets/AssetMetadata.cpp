/*
 * Reads and writes the small JSON record kept beside a cached file, and maps content types to file
 * extensions. One table serves both jobs: ExtensionForContentType picks an extension from it, and
 * Parse accepts a stored extension only if it is empty or IsRecognisedExtension finds it there. An
 * extension added to the table is therefore accepted in stored records too.
 */
#include "framework/assets/AssetMetadata.h"

#include <array>
#include <utility>

namespace Talvane::Assets {

namespace {

// Both JPEG spellings give ".jpg", so ".jpeg" is not a recognised extension.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kContentTypes{{
    {"video/mp4", ".mp4"},
    {"text/html", ".html"},
    {"image/png", ".png"},
    {"image/gif", ".gif"},
    {"image/jpg", ".jpg"},
    {"image/jpeg", ".jpg"},
}};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A member that is present must have the right kind; an absent one keeps the default.
bool ReadString(const Serialization::JsonValue& record, std::string_view key, std::string& out) {
  const Serialization::JsonValue* value = record.Find(key);
  if (!value) return true;
  const std::string* text = value->TryString();
  if (!text) return false;
  out = *text;
  return true;
}

}  // namespace

// Compares exactly, so ".PNG" or "png" is refused.
bool IsRecognisedExtension(std::string_view extension) {
  if (extension.empty()) return true;
  for (const auto& [type, known] : kContentTypes) {
    if (extension == known) return true;
  }
  return false;
}

std::string ExtensionForContentType(std::string_view contentType) {
  // Without a ';' find returns npos and substr keeps the whole text; "Image/PNG ; q=1" is cut to
  // "Image/PNG ", trimmed, and gives ".png".
  const std::string_view mediaType = Trim(contentType.substr(0, contentType.find(';')));
  for (const auto& [type, extension] : kContentTypes) {
    if (EqualsIgnoringCase(mediaType, type)) return std::string(extension);
  }
  return {};
}

std::string AssetMetadata::ToJson() const { return Serialization::Json::SerializeToString(*this); }

std::optional<AssetMetadata> AssetMetadata::Parse(std::string_view text) {
  const Serialization::JsonParseResult parsed = Serialization::JsonReader::Parse(text);
  if (!parsed.Ok() || !parsed.value.IsObject()) return std::nullopt;
  const Serialization::JsonValue& record = parsed.value;
  const Serialization::JsonValue* version = record.Find("fileVersion");
  // The former key is tried only when the new one is absent; a malformed fileVersion is not
  // rescued by a good version.
  if (!version) version = record.Find("version");
  AssetMetadata meta;
  // A version in quotes, such as "3", is refused before ReadInteger sees it.
  if (!version || version->IsString() ||
      !Serialization::detail::ReadInteger(*version, meta.fileVersion)) {
    return std::nullopt;
  }
  if (!ReadString(record, "mimeType", meta.mimeType) ||
      !ReadString(record, "fileExtension", meta.fileExtension) ||
      !IsRecognisedExtension(meta.fileExtension)) {
    return std::nullopt;
  }
  return meta;
}

}  // namespace Talvane::Assets
