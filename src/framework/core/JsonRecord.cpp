/*
 * Holds the parts of record conversion that need no template: reporting problems, lenient reading
 * of switches and text, and the date format. A report goes to an optional process-wide observer,
 * guarded by a mutex, and then to the log. The two Read functions return false on a value they
 * can't use and leave out untouched, so a record's field keeps its default.
 */
#include "framework/core/JsonRecord.h"

#include <cstdio>

#include "framework/core/Log.h"
#include "framework/core/TextUtility.h"

namespace Talvane::Serialization {

namespace {

// A function-local static is built on first use, so it is ready even for a report made during
// static initialisation elsewhere.
std::mutex& ObserverMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& Observer() {
  static std::function<void(const std::string&)> observer;
  return observer;
}

}  // namespace

void SetJsonErrorObserver(std::function<void(const std::string&)> observer) {
  std::lock_guard lock(ObserverMutex());
  Observer() = std::move(observer);
}

void ReportJsonError(const std::string& message) {
  // Copied under the lock and called after its release, so an observer may install another one
  // without deadlock. A call under way can therefore outlast its replacement.
  std::function<void(const std::string&)> observer;
  {
    std::lock_guard lock(ObserverMutex());
    observer = Observer();
  }
  if (observer) observer(message);
  FilteredLogger::Log::Error(message);
}

bool JsonConverter<bool>::Read(const JsonValue& json, bool& out) {
  if (json.IsBool()) {
    out = json.AsBool();
    return true;
  }
  if (const std::string* text = json.TryString()) {
    if (Talvane::Utility::TextUtility::EqualsIgnoreCaseAscii(*text, "true")) {
      out = true;
      return true;
    }
    if (Talvane::Utility::TextUtility::EqualsIgnoreCaseAscii(*text, "false")) {
      out = false;
      return true;
    }
  }
  return false;
}

bool JsonConverter<std::string>::Read(const JsonValue& json, std::string& out) {
  switch (json.type()) {
    case JsonValue::Type::String:
      out = *json.TryString();
      return true;
    case JsonValue::Type::Bool:
      out = json.AsBool() ? "true" : "false";
      return true;
    case JsonValue::Type::Int:
      out = detail::NumberText(json.AsInt());
      return true;
    case JsonValue::Type::Double:
      out = detail::NumberText(json.AsDouble());
      return true;
    default:
      return false;
  }
}

std::string FormatSortableDateTime(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // floor rounds towards the past, also before 1970: half a second before the epoch becomes
  // 1969-12-31T23:59:59, and the time of day is never negative.
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto days = floor<std::chrono::days>(seconds);
  const year_month_day date{days};
  const hh_mm_ss clock{seconds - days};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return buffer;
}

std::optional<std::chrono::system_clock::time_point> ParseSortableDateTime(std::string_view text) {
  using namespace std::chrono;
  // yyyy-MM-ddTHH:mm:ss, optionally followed by a fraction and a 'Z'.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  // ParseNumberText accepts a leading plus, which is refused here. The size check above keeps the
  // six fields inside the text.
  auto number = [&](std::size_t at, std::size_t length, int& out) {
    return detail::ParseNumberText(text.substr(at, length), out) && text[at] != '+';
  };
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) ||
      !number(14, 2, mi) || !number(17, 2, s)) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(19);
  if (!rest.empty() && rest.front() == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    rest.remove_prefix(digits);
  }
  if (rest == "Z") rest = {};
  // An offset such as +02:00 is refused rather than ignored, since the result is taken as UTC.
  if (!rest.empty()) return std::nullopt;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                            day{static_cast<unsigned>(d)}};
  // ok() knows month lengths and leap years, so 2023-02-29 is refused; so is a leap second written
  // as 60.
  if (!date.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return sys_days{date} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace Talvane::Serialization
