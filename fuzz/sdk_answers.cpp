// One input, read as each of the three outside answers the SDK parses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sdk/AdImpressionTracker.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/FirebaseMessagingService.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)rampline::sdk::AdImpressionTracker::ReadUploadAnswer(text);
  (void)rampline::sdk::AppsFlyerProvider::ReadConversion(text);
  (void)rampline::sdk::AndroidFirebaseMessagingService::ReadMessageData(text);
  return 0;
}
