if(TARGET rampline_sdk)
  rampline_bench(sdk_analytics ${CMAKE_CURRENT_SOURCE_DIR}/sdk_analytics_bench.cpp rampline_sdk)
endif()
