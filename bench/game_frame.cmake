if(TARGET rampline_host)
  rampline_bench(game_frame ${CMAKE_CURRENT_SOURCE_DIR}/game_frame_bench.cpp rampline_host)
endif()
