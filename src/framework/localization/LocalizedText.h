#pragma once
// A screen text that follows the active language: a translation key (or a raw string)
// with positional parameters, each of which is itself a key or a raw string. Value is
// the current display text; every change marks it dirty and, outside a batch edit,
// recomputes it and raises ValueUpdated.
#include <string>
#include <vector>

#include "engine/FieldCodec.h"
#include "framework/core/Event.h"
#include "framework/core/Semaphore.h"

namespace Talvane::Localization {

struct LocalizedEntry {
  bool isValueLocalizedStringKey = false;
  std::string localizedStringKey;  // former name "localeKey"
  std::string rawString;

  static LocalizedEntry Key(std::string key) { return {true, std::move(key), {}}; }
  static LocalizedEntry Raw(std::string text) { return {false, {}, std::move(text)}; }

  const std::string& Value() const {
    return isValueLocalizedStringKey ? localizedStringKey : rawString;
  }
  // A key's translation while a localization service runs (the key itself otherwise);
  // a raw string as it is.
  std::string GetTranslatedString() const;
};

class LocalizedText {
 public:
  LocalizedText() = default;
  explicit LocalizedText(std::string key);
  LocalizedText(std::string value, bool isKey);
  LocalizedText(std::string key, std::vector<LocalizedEntry> parameters);
  explicit LocalizedText(LocalizedEntry entry);
  LocalizedText(const LocalizedText&) = delete;
  LocalizedText& operator=(const LocalizedText&) = delete;

  LocalizedEntry localizedEntry;
  std::vector<LocalizedEntry> localizedTextParams;  // one per placeholder

  // The display text, recomputed first when dirty.
  const std::string& Value();
  // The parameters' current texts.
  std::vector<std::string> Parameters() const;
  bool IsDirty() const { return isDirty_; }
  bool IsEmpty() const { return localizedEntry.Value().empty(); }

  void SetLocalizedStringKey(std::string key);
  void SetLocaleKey(std::string key) { SetLocalizedStringKey(std::move(key)); }
  void SetRawString(std::string text);
  // A parameter by position; a negative index is misuse (exception policy), a larger
  // one pads the list with empty raw strings.
  void SetLocalizedStringParameter(int index, std::string key);
  void SetLocaleKeyParameter(int index, std::string key) {
    SetLocalizedStringParameter(index, std::move(key));
  }
  void SetRawStringParameter(int index, std::string text);

  // Changes between Begin and the last End recompute once, at the End.
  void BeginBatchEdit();
  void EndBatchEdit();
  // After fields were changed directly (a parameter's rawString, say) or the language
  // changed.
  void MarkDirty();
  std::string ToString() { return Value(); }

  Event<> BecameDirty;
  Event<const std::string&> ValueUpdated;

 private:
  LocalizedEntry* ParameterAt(int index);
  void Recompute();

  bool isDirty_ = true;
  Semaphore batchEditingSemaphore_;
  std::string value_;
};

}  // namespace Talvane::Localization

namespace rampline::engine {
// Scene form: {"localizedStringKey": "k"} or {"rawString": "t"} (or "isValueLocalizedStringKey"
// explicitly), "localeKey" as a former key name.
template <>
struct FieldCodec<Talvane::Localization::LocalizedEntry>
    : StructCodec<Talvane::Localization::LocalizedEntry> {
  static void Describe(StructFields<Talvane::Localization::LocalizedEntry>& f);
  static void Read(const Json& j, Talvane::Localization::LocalizedEntry& out, LoadContext& ctx);
};
// {"localizedEntry": {...}, "localizedTextParams": [{...}, ...]}; a plain string is a key.
template <>
struct FieldCodec<Talvane::Localization::LocalizedText> {
  static void Read(const Json& j, Talvane::Localization::LocalizedText& out, LoadContext& ctx);
};
}  // namespace rampline::engine
