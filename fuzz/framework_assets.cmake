# The assets cache's meta reader (files on disk are outside input), with its own source
# instrumented and the framework's JSON helpers linked.
rampline_fuzz(asset_metadata
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_asset_metadata.cpp
  ${CMAKE_SOURCE_DIR}/src/framework/assets/AssetMetadata.cpp
  DEPS rampline_framework_core)
