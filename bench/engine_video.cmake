# The menu square's frame: decode, convert and hand a 512 x 512 picture to the texture,
# against a bare libavcodec decode of the same clip (made by tools/promo-server's generator).
pkg_check_modules(BENCH_LIBAV IMPORTED_TARGET libavformat libavcodec libavutil)
if(TARGET rampline_engine_video AND TARGET promo-creatives AND BENCH_LIBAV_FOUND)
  rampline_bench(engine_video ${CMAKE_CURRENT_SOURCE_DIR}/engine_video_bench.cpp
    rampline_engine_video PkgConfig::BENCH_LIBAV)
  add_dependencies(rampline_bench_engine_video promo-creatives)
  target_compile_definitions(rampline_bench_engine_video PRIVATE
    PROMO_CREATIVES="$<TARGET_FILE:promo-creatives>")
endif()
