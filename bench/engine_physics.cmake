if(TARGET rampline_engine_physics)
  rampline_bench(engine_physics ${CMAKE_CURRENT_SOURCE_DIR}/engine_physics_bench.cpp rampline_engine_physics)
endif()
