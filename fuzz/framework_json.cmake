# The framework's JSON reader, built from its own sources so the target stays small.
rampline_fuzz(json_reader
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_json_reader.cpp
  ${CMAKE_SOURCE_DIR}/src/framework/core/JsonReader.cpp
  ${CMAKE_SOURCE_DIR}/src/framework/core/JsonValue.cpp
  ${CMAKE_SOURCE_DIR}/src/framework/core/JsonWriter.cpp
  ${CMAKE_SOURCE_DIR}/src/framework/core/Utf8.cpp)
