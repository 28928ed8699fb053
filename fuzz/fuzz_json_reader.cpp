// Any byte string: the reader either refuses it with an in-range error position or gives a
// document that the writer prints (compact and pretty) as text that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/core/JsonReader.h"
#include "framework/core/JsonWriter.h"

using Talvane::Serialization::JsonParseResult;
using Talvane::Serialization::JsonReader;
using Talvane::Serialization::JsonWriter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const JsonParseResult result = JsonReader::Parse(text);
  if (!result.Ok()) {
    if (result.error->offset > size || result.error->message.empty()) std::abort();
    return 0;
  }
  for (bool pretty : {false, true}) {
    const JsonParseResult again = JsonReader::Parse(JsonWriter::Write(result.value, pretty));
    if (!again.Ok() || !(again.value == result.value)) std::abort();
  }
  return 0;
}
