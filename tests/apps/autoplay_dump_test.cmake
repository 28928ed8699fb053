# A seeded headless autoplay run, compared byte for byte with the stored state dump
# and attempt lines: work on the engine's speed must not move what the game
# simulates. The dump is compared without what the wall clock decides (the exit time, the advert
# pacing's stored time and the impression records' timestamps and device id). RAMPLINE_UPDATE_GOLDEN=1 stores the run's files instead (when a change
# is meant to move the simulation; say which figure moved and why).
string(RANDOM LENGTH 10 suffix)
set(dir "${WORK_DIR}/autoplay_dump_${suffix}")
file(REMOVE_RECURSE "${dir}")
file(MAKE_DIRECTORY "${dir}")
execute_process(
  COMMAND "${PROGRAM}" --headless --autoplay --seed 3 --frames 6000 --data-dir "${dir}/data"
          --dump-state "${dir}/dump.json"
  OUTPUT_FILE "${dir}/attempts.txt" ERROR_FILE "${dir}/log.txt" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "autoplay run failed (${status}); see ${dir}/log.txt")
endif()
# What the wall clock decides, removed before comparing or storing.
file(READ "${dir}/dump.json" dump)
foreach(path "prefs;LastInterstitialTime" "prefs;ExitTime" "prefs;MP_IMP_LIST" "ads;wrapper;secondsSinceLastReset"
             "ads;wrapper;pacing;LastInterstitialTime")
  string(JSON present ERROR_VARIABLE missing GET "${dump}" ${path})
  if(NOT missing)
    string(JSON dump REMOVE "${dump}" ${path})
  endif()
endforeach()
file(WRITE "${dir}/dump.json" "${dump}\n")
if("$ENV{RAMPLINE_UPDATE_GOLDEN}" STREQUAL "1")
  file(COPY_FILE "${dir}/dump.json" "${GOLDEN_DIR}/autoplay_seed3_6000_dump.json")
  file(COPY_FILE "${dir}/attempts.txt" "${GOLDEN_DIR}/autoplay_seed3_6000_attempts.txt")
endif()
foreach(pair "dump.json;autoplay_seed3_6000_dump.json" "attempts.txt;autoplay_seed3_6000_attempts.txt")
  list(GET pair 0 produced)
  list(GET pair 1 stored)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${dir}/${produced}"
                          "${GOLDEN_DIR}/${stored}" RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${produced} differs from the stored ${GOLDEN_DIR}/${stored}; "
                        "the run's files are in ${dir}")
  endif()
endforeach()
file(REMOVE_RECURSE "${dir}")
