// Localization hot paths against peers in the same run: GetString on a 500-key table
// against a plain std::unordered_map look-up, and laying out a 500-character Arabic
// paragraph (display order with joining and shaping, UTF-8 in and out) against FriBidi's
// reordering alone on code points, without shaping. Prints peer/ours time ratios.
#include <benchmark/benchmark.h>
#include <fribidi.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/Log.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/LocalizationService.h"
#include "framework/localization/PlatformLanguage.h"
#include "framework/localization/Utf8Text.h"
#include "support/Ratios.h"

namespace {

using namespace Talvane::Localization;

// Besides sizing the table, this is the modulus that keeps the look-up index in range.
constexpr int kKeys = 500;

// Index 9 gives ui.screen2.label9. The trailing number makes each key unique, while the long
// shared beginnings make string comparisons do some work.
std::vector<std::string>& Keys() {
  static std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (int i = 0; i < kKeys; ++i)
      out.push_back("ui.screen" + std::to_string(i % 7) + ".label" + std::to_string(i));
    return out;
  }();
  return keys;
}

// Even the shortest text has 28 characters, more than common standard libraries store inside the
// string object, so copying one normally allocates.
std::string TextOf(int i) { return "Translated text number " + std::to_string(i) + " {0}"; }

LocalizationService& Service() {
  static std::shared_ptr<LocalizationService> service = [] {
    // The raw string contains a line break and indentation, which is harmless because it falls
    // between JSON tokens.
    std::string json = R"({"localization": {"languages": [{"name": "English"}],
        "languageTranslationsCollection": {"english": {)";
    for (int i = 0; i < kKeys; ++i) {
      if (i) json += ",";
      // Keys and texts go in without escaping, which works because neither contains a quote, a
      // backslash or a control character.
      json += "\"" + Keys()[static_cast<size_t>(i)] + "\": \"" + TextOf(i) + "\"";
    }
    // The four braces close the english table, the translations collection, the localization
    // section and the root, in that order.
    json += "}}}}";
    auto s = std::make_shared<LocalizationService>();
    s->UseConfig(std::make_shared<Talvane::Config>(
        Talvane::Serialization::Json::GetPropertyTreeFromJson(json)));
    // The language source is replaced before Initialize, so a fixed "English", the one language
    // configured above, is reported from the start instead of the machine's own setting.
    SystemLanguage::SetSource([] { return std::string("English"); });
    s->Initialize();
    return s;
  }();
  return *service;
}

void GetStringOurs(benchmark::State& state) {
  // Fetching the service here keeps its construction out of the timed loop.
  LocalizationService& service = Service();
  size_t i = 0;
  for (auto _ : state) {
    std::string value = service.GetString(Keys()[i]);
    benchmark::DoNotOptimize(value);
    // The index runs from 0 to 499 and wraps, so look-ups spread over the whole table.
    // GetStringMap steps identically, and the cost of stepping falls on both sides.
    i = (i + 1) % kKeys;
  }
}

// The table is filled from the same Keys and TextOf as the service, so both sides look up the same
// 500 pairs.
void GetStringMap(benchmark::State& state) {
  std::unordered_map<std::string, std::string> table;
  for (int k = 0; k < kKeys; ++k) table.emplace(Keys()[static_cast<size_t>(k)], TextOf(k));
  size_t i = 0;
  for (auto _ : state) {
    auto it = table.find(Keys()[i]);
    // The text is copied into a new string, as our loop also ends up with a string of its own; a
    // missing key would yield the key itself.
    std::string value = it == table.end() ? Keys()[i] : it->second;
    benchmark::DoNotOptimize(value);
    i = (i + 1) % kKeys;
  }
}

// About 500 characters of Arabic sentences with numbers and a Latin name in them.
const std::string& ArabicParagraph() {
  static const std::string text = [] {
    // The number 12 and the Latin name are left-to-right runs inside right-to-left text, so the
    // layout has real reordering to do.
    const std::string sentence =
        "\u0627\u062C\u0645\u0639 \u0627\u0644\u0639\u0645\u0644\u0627\u062A \u0641\u064A "
        "\u0627\u0644\u0645\u0633\u062A\u0648\u0649 12 \u0648\u0627\u0641\u062A\u062D "
        "\u0633\u064A\u0627\u0631\u0629 Rampline \u062C\u062F\u064A\u062F\u0629 "
        "\u0644\u0627 \u062A\u062A\u0648\u0642\u0641! ";
    std::string out;
    while (DecodeUtf8(out).size() < 500) out += sentence;
    // The cut is made on code points, since cutting UTF-8 bytes could split a character. The loop
    // above has reached at least 500, so resize only trims and never pads.
    std::u32string cps = DecodeUtf8(out);
    cps.resize(500);
    return EncodeUtf8(cps);
  }();
  return text;
}

void ArabicLayoutOurs(benchmark::State& state) {
  const std::string& text = ArabicParagraph();
  for (auto _ : state) {
    std::string visual = BiDi::ApplyBiDi(text);
    benchmark::DoNotOptimize(visual);
  }
  // Items are characters, 500 per paragraph, matching the count in ArabicReorderFriBidi.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 500);
}

void ArabicReorderFriBidi(benchmark::State& state) {
  const std::u32string logical = DecodeUtf8(ArabicParagraph());
  const auto n = static_cast<FriBidiStrIndex>(logical.size());
  std::vector<FriBidiChar> text(logical.begin(), logical.end());
  std::vector<FriBidiCharType> types(logical.size());
  std::vector<FriBidiBracketType> brackets(logical.size());
  std::vector<FriBidiLevel> levels(logical.size());
  for (auto _ : state) {
    // The reordering below rearranges `text` in place, so each iteration has to start again from
    // logical order. This copy is part of the measured time.
    std::copy(logical.begin(), logical.end(), text.begin());
    // The order is fixed by the data: bracket types need the character types, the embedding levels
    // need both, and the reordering needs the levels.
    fribidi_get_bidi_types(text.data(), n, types.data());
    fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
    // The base direction is passed by pointer and may be written back, so it is set afresh for
    // each paragraph.
    FriBidiParType base = FRIBIDI_PAR_RTL;
    benchmark::DoNotOptimize(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n,
                                                                 &base, levels.data()));
    // Offset 0 and length n treat the whole paragraph as one line. The flag also puts combining
    // marks back after their base characters, and the null pointer means no index map is wanted.
    benchmark::DoNotOptimize(fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, types.data(), n, 0,
                                                  base, levels.data(), text.data(), nullptr));
    // This makes the compiler assume the buffers are read, so the writes to them cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 500);
}

const bool kRegistered = [] {
  // The service's start-up lines are not what is measured.
  Talvane::Log::SetAutogenerateCategories(false);
  // These names are repeated in the ratio lines below and must stay identical there.
  benchmark::RegisterBenchmark("GetString/500keys/ours", GetStringOurs);
  benchmark::RegisterBenchmark("GetString/500keys/unordered_map", GetStringMap);
  benchmark::RegisterBenchmark("Arabic500/ours_bidi_shaped_utf8", ArabicLayoutOurs);
  benchmark::RegisterBenchmark("Arabic500/fribidi_reorder_only", ArabicReorderFriBidi);
  return true;
}();
RAMPLINE_BENCH_RATIO("localized GetString, 500 keys", "GetString/500keys/ours",
                     "GetString/500keys/unordered_map");
RAMPLINE_BENCH_RATIO("Arabic line laid out", "Arabic500/ours_bidi_shaped_utf8",
                     "Arabic500/fribidi_reorder_only");

}  // namespace
