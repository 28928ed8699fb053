if(TARGET rampline_host)
  rampline_bench(sdk_ads_frame ${CMAKE_CURRENT_SOURCE_DIR}/sdk_ads_frame_bench.cpp rampline_host)
endif()
