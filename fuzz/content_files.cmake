# The configuration document with a patch, and scene files loaded and run with every
# component type of the game. Both link the libraries as the game does.
rampline_fuzz(config_patch
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_config_patch.cpp
  DEPS rampline_framework_core rampline_framework_localization)
rampline_fuzz(scene_file
  ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_scene_file.cpp
  DEPS rampline_host)
target_compile_definitions(fuzz_scene_file PRIVATE RAMPLINE_CONTENT_DIR="${RAMPLINE_CONTENT_DIR}")
