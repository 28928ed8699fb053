rampline_bench(engine_prefs ${CMAKE_CURRENT_SOURCE_DIR}/engine_prefs_bench.cpp rampline_engine SQLite::SQLite3)
