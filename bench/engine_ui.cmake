if(TARGET rampline_engine_ui)
  rampline_bench(engine_ui ${CMAKE_CURRENT_SOURCE_DIR}/engine_ui_bench.cpp rampline_engine_ui)
endif()
