/*
 * Turns the adNetwork section of standins.json into a settings value that starts out as the
 * defaults and is overwritten key by key. FromJson reads the top-level keys, then hands each
 * format's object to ReadFormat, which uses ReadNumber and ReadBool for plain values and unpacks
 * the structured ones itself. An absent key leaves its field as it was, and so does a refused
 * value, with a warning, so one bad key leaves the others in force. ToString and ParseAdOutcome
 * fix the spellings that are accepted and printed.
 */
#include "platform/TestAdNetworkSettings.h"

#include <cmath>
#include <utility>
#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

// `where` is the dotted path below adNetwork, such as "banner.fillRate". The text promises that
// the default was kept, so a caller must not have written the field.
void Warn(const std::string& where, const std::string& what) {
  engine::EngineLog::Warning("standins.json: adNetwork." + where + " " + what + "; default kept");
}

void ReadNumber(const nlohmann::json& j, const std::string& prefix, const char* key, double& out,
                double lowest, double highest) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // The type test comes first because get<double> throws on a value that is not a number. Both
  // bounds are inclusive: a fillRate of 1.0 passes, while 1.5 is refused and the field stays as it
  // was.
  if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lowest ||
      it->get<double>() > highest) {
    Warn(prefix + key, "is not a number from " + std::to_string(lowest) + " to " +
                           std::to_string(highest));
    return;
  }
  out = it->get<double>();
}

void ReadBool(const nlohmann::json& j, const std::string& prefix, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_boolean()) {
    Warn(prefix + key, "is not true or false");
    return;
  }
  out = it->get<bool>();
}

// Writes into `out` in place, so keys missing from the format's object keep what `out` already
// holds.
void ReadFormat(const nlohmann::json& section, AdFormat format, AdFormatSettings& out) {
  auto it = section.find(ToString(format));
  if (it == section.end()) return;
  const std::string prefix = std::string(ToString(format)) + ".";
  if (!it->is_object()) {
    Warn(std::string(ToString(format)), "is not an object");
    return;
  }
  const nlohmann::json& j = *it;
  constexpr double kHour = 3600.0;
  ReadNumber(j, prefix, "loadDelay", out.loadDelay, 0.0, kHour);
  ReadNumber(j, prefix, "fillRate", out.fillRate, 0.0, 1.0);
  ReadNumber(j, prefix, "duration", out.duration, 0.0, kHour);
  // The default of -1 lies outside this range: "half the duration" is chosen by leaving the key
  // out, not by writing a negative number.
  ReadNumber(j, prefix, "cancelAfter", out.cancelAfter, 0.0, kHour);
  ReadNumber(j, prefix, "revenue", out.revenue, -1.0, 1000.0);
  ReadNumber(j, prefix, "rewardDelay", out.rewardDelay, 0.0, kHour);
  ReadBool(j, prefix, "secondClose", out.secondClose);
  if (auto timing = j.find("rewardTiming"); timing != j.end()) {
    if (timing->is_string() && (*timing == "beforeClose" || *timing == "afterClose")) {
      out.rewardAfterClose = *timing == "afterClose";
    } else {
      Warn(prefix + "rewardTiming", "is not \"beforeClose\" or \"afterClose\"");
    }
  }
  if (auto name = j.find("rewardName"); name != j.end()) {
    if (name->is_string()) {
      out.rewardName = name->get<std::string>();
    } else {
      Warn(prefix + "rewardName", "is not a string");
    }
  }
  if (auto capping = j.find("capping"); capping != j.end()) {
    if (!capping->is_object()) {
      Warn(prefix + "capping", "is not an object of placement counts");
    } else {
      for (auto& [placement, count] : capping->items()) {
        // Each placement is judged alone, so one bad count leaves its neighbours in force. Zero is
        // accepted, and the upper limit keeps the later conversion to int from overflowing.
        if (count.is_number_integer() && count.get<int64_t>() >= 0 &&
            count.get<int64_t>() <= 1000000) {
          out.capping[placement] = count.get<int>();
        } else {
          Warn(prefix + "capping." + placement, "is not a count of shows");
        }
      }
    }
  }
  if (auto outcomes = j.find("outcomes"); outcomes != j.end()) {
    // One text repeats for every show; a list is consumed in order.
    const bool repeat = outcomes->is_string();
    // A single text is wrapped in a one-element array so that both forms go through the same
    // parsing loop.
    const nlohmann::json list = repeat ? nlohmann::json::array({*outcomes}) : *outcomes;
    std::vector<AdOutcome> parsed;
    bool ok = list.is_array();
    for (const auto& item : list) {
      std::optional<AdOutcome> o = item.is_string() ? ParseAdOutcome(item.get<std::string>())
                                                    : std::nullopt;
      // The script is taken whole or not at all: dropping just the bad entry would shift every
      // later outcome to a different load or show.
      if (!o) {
        ok = false;
        break;
      }
      parsed.push_back(*o);
    }
    if (!ok) {
      Warn(prefix + "outcomes",
           "is not a list of \"complete\", \"cancel\", \"loadFail\" or \"showFail\"");
    } else if (repeat) {
      // A thousand shows is more than any run makes.
      out.outcomes.assign(1000, parsed.front());
    } else {
      // An empty list is valid and leaves no scripted outcomes.
      out.outcomes = std::move(parsed);
    }
  }
  if (auto clicks = j.find("clicks"); clicks != j.end()) {
    // A value that is not an array clears `ok` before the loop, so whatever the loop gathers from
    // it is discarded.
    bool ok = clicks->is_array();
    std::vector<double> parsed;
    for (const auto& c : *clicks) {
      if (!c.is_number() || !std::isfinite(c.get<double>()) || c.get<double>() < 0) {
        ok = false;
        break;
      }
      parsed.push_back(c.get<double>());
    }
    if (ok) {
      out.clicks = std::move(parsed);
    } else {
      Warn(prefix + "clicks", "is not a list of seconds");
    }
  }
}

}  // namespace

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::Banner: return "banner";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new format is left out.
  return "interstitial";
}

// Matching is exact and case-sensitive; nullopt lets the caller word its own warning.
std::optional<AdOutcome> ParseAdOutcome(const std::string& text) {
  if (text == "complete") return AdOutcome::Complete;
  if (text == "cancel") return AdOutcome::Cancel;
  if (text == "loadFail") return AdOutcome::LoadFail;
  if (text == "showFail") return AdOutcome::ShowFail;
  return std::nullopt;
}

const char* ToString(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Complete: return "complete";
    case AdOutcome::Cancel: return "cancel";
    case AdOutcome::LoadFail: return "loadFail";
    case AdOutcome::ShowFail: return "showFail";
  }
  return "complete";
}

const AdFormatSettings& TestAdNetworkSettings::For(AdFormat format) const {
  switch (format) {
    case AdFormat::Interstitial: return interstitial;
    case AdFormat::Rewarded: return rewarded;
    case AdFormat::Banner: return banner;
  }
  return interstitial;
}

AdFormatSettings& TestAdNetworkSettings::For(AdFormat format) {
  // as_const picks the const overload; without it this function would call itself forever. Casting
  // const away is valid because the object is not const here.
  return const_cast<AdFormatSettings&>(std::as_const(*this).For(format));
}

TestAdNetworkSettings TestAdNetworkSettings::FromJson(const nlohmann::json& section) {
  TestAdNetworkSettings settings;
  // A null section means nothing was configured, so it yields the defaults without a warning,
  // unlike other values that are not objects.
  if (section.is_null()) return settings;
  if (!section.is_object()) {
    engine::EngineLog::Warning("standins.json: adNetwork is not an object; defaults used");
    return settings;
  }
  if (auto seed = section.find("seed"); seed != section.end()) {
    // The unsigned test comes first so that seeds above the int64 range are accepted; the signed
    // branch admits non-negative values stored as signed integers.
    if (seed->is_number_unsigned() || (seed->is_number_integer() && seed->get<int64_t>() >= 0)) {
      settings.seed = seed->get<uint64_t>();
    } else {
      Warn("seed", "is not a non-negative integer");
    }
  }
  ReadBool(section, "", "autoClose", settings.autoClose);
  for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner}) {
    ReadFormat(section, format, settings.For(format));
  }
  return settings;
}

}  // namespace rampline::platform
