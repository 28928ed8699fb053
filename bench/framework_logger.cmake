# The framework logger's hot paths: a rejected call with format arguments, and an
# accepted call written to a file, against spdlog's basic file sink in the same run.
find_package(spdlog QUIET)
if(spdlog_FOUND)
  rampline_bench(framework_logger ${CMAKE_CURRENT_SOURCE_DIR}/framework_logger_bench.cpp
    rampline_framework_core spdlog::spdlog)
endif()
