# The stand-ins' settings file "standins.json" in the data folder (outside input: edited by
# hand, left by another version, tampered with).
if(TARGET rampline_platform)
  rampline_fuzz(standin_settings fuzz_standin_settings.cpp DEPS rampline_platform)
endif()
