# The assets cache: start-up pruning of 2,000 temporary entries against a bare recursive walk,
# a warm up-to-date test, and a 512 x 512 PNG decoded by our texture path against libpng.
pkg_check_modules(BENCH_LIBPNG IMPORTED_TARGET libpng)
pkg_check_modules(BENCH_STB IMPORTED_TARGET stb)
if(TARGET rampline_framework_assets AND BENCH_LIBPNG_FOUND AND BENCH_STB_FOUND)
  rampline_bench(framework_assets ${CMAKE_CURRENT_SOURCE_DIR}/framework_assets_bench.cpp
    rampline_framework_assets PkgConfig::BENCH_LIBPNG PkgConfig::BENCH_STB)
endif()
