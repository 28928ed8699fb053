rampline_bench(framework_json ${CMAKE_CURRENT_SOURCE_DIR}/framework_json_bench.cpp
  rampline_framework_core nlohmann_json::nlohmann_json)
