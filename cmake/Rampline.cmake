# Shared compile settings and helpers for every Rampline target.

add_library(rampline_options INTERFACE)
target_compile_options(rampline_options INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 reports std::string concatenation as an overlapping memcpy at -O2 and up
# (a known false positive of its -Wrestrict); it would fail -Werror release builds.
target_compile_options(rampline_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(RAMPLINE_WERROR)
  target_compile_options(rampline_options INTERFACE -Werror)
endif()
# The sanitizer builds keep line tables and function names only (-g1): their reports name
# every frame's file and line, and the full debug info would take gigabytes of disk across
# the test executables. Configure a plain Debug build to step through in a debugger.
if(RAMPLINE_SANITIZE OR RAMPLINE_TSAN)
  target_compile_options(rampline_options INTERFACE -g1)
endif()
if(RAMPLINE_SANITIZE)
  target_compile_options(rampline_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(rampline_options INTERFACE -fsanitize=address,undefined)
endif()
if(RAMPLINE_FUZZ)
  # Coverage for the fuzzers reaches into every library they link, not only their own file.
  # clang 14 cannot emit the function-type check's data for split coroutines ("Cannot
  # represent a difference across sections"), so that one check is left out.
  target_compile_options(rampline_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                         -fno-sanitize=function -fno-omit-frame-pointer)
  target_link_options(rampline_options INTERFACE -fsanitize=address,undefined)
endif()
if(RAMPLINE_TSAN)
  target_compile_options(rampline_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(rampline_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(rampline_options INTERFACE "${CMAKE_SOURCE_DIR}/src")

# The sanitizer build links its libraries as shared objects: some thirty test executables
# would otherwise each carry their own instrumented copy of every layer below them (4 GB
# of disk instead of 2).
if(RAMPLINE_SANITIZE)
  set(RAMPLINE_LIBRARY_TYPE SHARED)
else()
  set(RAMPLINE_LIBRARY_TYPE STATIC)
endif()

# rampline_library(NAME [DEPS ...]): one library from the .cpp files of
# the calling folder (not its subfolders, which are libraries of their own).
function(rampline_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    # Headers only, so far: an empty translation unit keeps it a normal library.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${empty}" "// ${name} has headers only.\n")
    set(sources "${empty}")
  endif()
  add_library(${name} ${RAMPLINE_LIBRARY_TYPE} ${sources})
  target_link_libraries(${name} PUBLIC rampline_options ${ARG_DEPS})
endfunction()

# rampline_test_executable(NAME LABEL SOURCES ... [DEPS ...]): one GoogleTest executable
# registered with CTest under LABEL. A "threaded" one also joins rampline_tsan_targets, which
# `make test-tsan` builds and runs under ThreadSanitizer.
function(rampline_test_executable name label)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE rampline_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    RAMPLINE_CONTENT_DIR="${RAMPLINE_CONTENT_DIR}"
    RAMPLINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    RAMPLINE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
  if(label STREQUAL "threaded" AND TARGET rampline_tsan_targets)
    add_dependencies(rampline_tsan_targets ${name})
  endif()
endfunction()

# rampline_test(NAME LABEL [DEPS ...]): one GoogleTest executable from the .cpp
# files of the calling folder, registered with CTest under LABEL.
function(rampline_test name label)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  rampline_test_executable(${name} ${label} SOURCES ${sources} DEPS ${ARG_DEPS})
endfunction()
