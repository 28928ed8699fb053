# The promotion server's queue answers (outside input): the connector's reader and the
# conversion into waterfalls.
if(TARGET rampline_framework_crosspromo_plimo)
  rampline_fuzz(plimo_queue
    ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_plimo_queue.cpp
    DEPS rampline_framework_crosspromo_plimo)
endif()
