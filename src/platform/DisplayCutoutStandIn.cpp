/*
 * Turns one number in a JSON settings file into the top inset of the engine's safe area.
 * PollEvents calls Refresh at intervals, and Refresh reads the file again only when its
 * modification time differs from the last one seen. ReadTopCutoutSetting checks the value, then
 * Refresh limits it to the screen and stores it in both pixels_ and the engine. An unusable file
 * counts as no cutout and is logged.
 */
#include "platform/DisplayCutoutStandIn.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/JsonNesting.h"

namespace rampline::platform {
namespace {

constexpr const char* kLogPrefix = "DisplayCutoutStandIn: ";

std::string Pixels(float value) {
  std::ostringstream out;
  out << value << " px";
  return out.str();
}

}  // namespace

TopCutoutReading ReadTopCutoutSetting(const std::filesystem::path& file) {
  TopCutoutReading out;
  std::ifstream in(file, std::ios::binary);
  if (!in) return out;  // no settings file: the defaults, no cutout
  std::stringstream buffer;
  buffer << in.rdbuf();
  const nlohmann::json doc =
      engine::ParseOutsideJson(buffer.str());
  if (doc.is_discarded() || !doc.is_object()) {
    out.error = "'" + file.string() +
                (doc.is_discarded() ? "' is not valid JSON" : "' is not a JSON object");
    return out;
  }
  const auto display = doc.find("display");
  if (display == doc.end()) return out;
  if (!display->is_object()) {
    out.error = "\"display\" in '" + file.string() + "' is not an object";
    return out;
  }
  const auto value = display->find("topCutoutPixels");
  if (value == display->end()) return out;
  // The type test must come first, since get<double>() throws on a value such as a string.
  if (!value->is_number() || !std::isfinite(value->get<double>()) || value->get<double>() < 0.0 ||
      value->get<double>() > 10000.0) {
    out.error = "\"display.topCutoutPixels\" in '" + file.string() +
                "' must be a number of pixels from 0 to 10000";
    return out;
  }
  out.pixels = value->get<float>();
  return out;
}

DisplayCutoutStandIn::DisplayCutoutStandIn(std::filesystem::path standinsFile)
    : file_(std::move(standinsFile)) {}

void DisplayCutoutStandIn::PollEvents(engine::Engine& engine) {
  // Starting at 0, the first call checks at once; the counter then goes to 29 and the next 29
  // calls return here, so calls 1, 31 and 61 check.
  if (framesToCheck_-- > 0) return;
  framesToCheck_ = kCheckEveryFrames - 1;
  Refresh(engine);
}

void DisplayCutoutStandIn::Refresh(engine::Engine& engine) {
  std::error_code ec;
  std::optional<std::filesystem::file_time_type> stamp;
  if (std::filesystem::exists(file_, ec)) {
    const auto time = std::filesystem::last_write_time(file_, ec);
    // Deleting the file turns the stamp empty, which differs from the last one and brings the band
    // back to 0.
    if (!ec) stamp = time;
  }
  // An absent file's empty stamp equals the initial seen_, so readOnce_ is needed to let the first
  // read through.
  if (readOnce_ && stamp == seen_) return;
  readOnce_ = true;
  // The stamp was taken before reading, so a later write that changes it is picked up at the next
  // check.
  seen_ = stamp;
  const TopCutoutReading reading = ReadTopCutoutSetting(file_);
  if (!reading.error.empty())
    engine::EngineLog::Warning(kLogPrefix + reading.error + "; no cutout");
  // A band taller than the screen would leave no safe area at all.
  const float limit = static_cast<float>(engine.screen().height) / 2.f;
  float pixels = reading.pixels;
  if (pixels > limit) {
    engine::EngineLog::Warning(std::string(kLogPrefix) + "a " + Pixels(pixels) +
                               " band does not fit the screen; using " + Pixels(limit));
    pixels = limit;
  }
  if (pixels != pixels_) {
    engine::EngineLog::Info(std::string(kLogPrefix) + "top cutout " + Pixels(pixels));
  }
  pixels_ = pixels;
  engine.screen().safeTop = pixels_;
}

}  // namespace rampline::platform
