rampline_bench(engine_core ${CMAKE_CURRENT_SOURCE_DIR}/engine_core_bench.cpp rampline_engine)
