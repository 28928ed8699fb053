# What outside parties send the SDK: the impression server's answer, the attribution
# SDK's conversion data and a push message.
if(TARGET rampline_sdk)
  rampline_fuzz(sdk_answers sdk_answers.cpp DEPS rampline_sdk)
endif()
