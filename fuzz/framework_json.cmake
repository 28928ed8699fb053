# The framework's JSON reader (and the writer, whose output must read back).
if(TARGET rampline_framework_core)
  rampline_fuzz(json_reader ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_json_reader.cpp
                DEPS rampline_framework_core)
endif()
