/*
 * Keeps a display string in step with its key or raw text, its parameters and the current
 * localization service. Setters replace an entry and call MarkDirty, which recomputes at once
 * unless a batch edit holds it back; Value recomputes on demand if the text is still dirty.
 * Recompute translates, formats, stores the result and then raises ValueUpdated. The codecs at the
 * end fill the same fields from JSON and finish through MarkDirty as well.
 */
#include "framework/localization/LocalizedText.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/localization/ILocalizationService.h"
#include "framework/localization/TextFormat.h"

namespace Talvane::Localization {

std::string LocalizedEntry::GetTranslatedString() const {
  // Raw strings bypass the service. For a key, the result of TryGetString is not examined: value
  // starts empty, and whatever the call leaves in it is returned.
  if (!isValueLocalizedStringKey) return rawString;
  if (auto service = CurrentLocalizationService()) {
    std::string value;
    service->TryGetString(localizedStringKey, value);
    return value;
  }
  return localizedStringKey;
}

LocalizedText::LocalizedText(std::string key)
    : localizedEntry(LocalizedEntry::Key(std::move(key))) {}

LocalizedText::LocalizedText(std::string value, bool isKey)
    : localizedEntry(isKey ? LocalizedEntry::Key(std::move(value))
                           : LocalizedEntry::Raw(std::move(value))) {}

LocalizedText::LocalizedText(std::string key, std::vector<LocalizedEntry> parameters)
    : localizedEntry(LocalizedEntry::Key(std::move(key))),
      localizedTextParams(std::move(parameters)) {}

LocalizedText::LocalizedText(LocalizedEntry entry) : localizedEntry(std::move(entry)) {}

// Reading can raise ValueUpdated, since a dirty text is recomputed here, even in the middle of a
// batch edit. The reference shows the new text after a later recompute.
const std::string& LocalizedText::Value() {
  if (isDirty_) Recompute();
  return value_;
}

std::vector<std::string> LocalizedText::Parameters() const {
  std::vector<std::string> out;
  out.reserve(localizedTextParams.size());
  for (const LocalizedEntry& entry : localizedTextParams)
    out.push_back(entry.GetTranslatedString());
  return out;
}

void LocalizedText::Recompute() {
  const LocalizedEntry& main = localizedEntry;
  std::string text;
  auto service = CurrentLocalizationService();
  // Without a service the bare key is shown, and parameters are left out because a key is not a
  // format string.
  if (main.isValueLocalizedStringKey && !service) {
    text = main.localizedStringKey;
  } else {
    text = main.GetTranslatedString();
    if (!localizedTextParams.empty()) {
      std::string error;
      // On failure text keeps its unformatted form, so something is still displayed while the
      // error is logged.
      if (auto formatted = TextFormat::Format(text, Parameters(), &error)) {
        text = std::move(*formatted);
      } else {
        Log::ErrorFormat(
            "Incorrect parameters count ({0}) in LocalizedText using localized string key "
            "\"{1}\". FormatException message: {2}",
            localizedTextParams.size(), main.Value(), error);
      }
    }
  }
  // Both fields are set before the event, so a handler that calls Value gets the new text instead
  // of starting another recompute.
  value_ = std::move(text);
  isDirty_ = false;
  ValueUpdated(value_);
}

// BecameDirty is raised on each call, also inside a batch edit; only the recompute waits until the
// semaphore is unlocked.
void LocalizedText::MarkDirty() {
  isDirty_ = true;
  BecameDirty();
  if (batchEditingSemaphore_.IsUnlocked()) Recompute();
}

void LocalizedText::SetLocalizedStringKey(std::string key) {
  // The whole entry is replaced, so an earlier raw string does not linger beside the key.
  localizedEntry = LocalizedEntry::Key(std::move(key));
  MarkDirty();
}

void LocalizedText::SetRawString(std::string text) {
  localizedEntry = LocalizedEntry::Raw(std::move(text));
  MarkDirty();
}

// The pointer leads into the vector and is valid only until the list is resized, so callers write
// through it at once. Null means the index was negative, and they then change nothing.
LocalizedEntry* LocalizedText::ParameterAt(int index) {
  if (index < 0) {
    Exceptions::Throw(ArgumentOutOfRangeException("index", "Index has to be greater than 0"));
    return nullptr;
  }
  const auto at = static_cast<size_t>(index);
  if (localizedTextParams.size() <= at) localizedTextParams.resize(at + 1, LocalizedEntry::Raw(""));
  return &localizedTextParams[at];
}

void LocalizedText::SetLocalizedStringParameter(int index, std::string key) {
  if (LocalizedEntry* entry = ParameterAt(index)) {
    *entry = LocalizedEntry::Key(std::move(key));
    MarkDirty();
  }
}

void LocalizedText::SetRawStringParameter(int index, std::string text) {
  if (LocalizedEntry* entry = ParameterAt(index)) {
    *entry = LocalizedEntry::Raw(std::move(text));
    MarkDirty();
  }
}

void LocalizedText::BeginBatchEdit() { batchEditingSemaphore_.Raise(); }

void LocalizedText::EndBatchEdit() {
  batchEditingSemaphore_.Release();
  // With nested edits only the outermost End finds the semaphore unlocked. If nothing changed, or
  // Value already recomputed the text, no event is raised.
  if (batchEditingSemaphore_.IsUnlocked() && isDirty_) Recompute();
}

}  // namespace Talvane::Localization

namespace rampline::engine {

using Talvane::Localization::LocalizedEntry;
using Talvane::Localization::LocalizedText;

void FieldCodec<LocalizedEntry>::Describe(StructFields<LocalizedEntry>& f) {
  f.Field("isValueLocalizedStringKey", &LocalizedEntry::isValueLocalizedStringKey)
      .Field("localizedStringKey", &LocalizedEntry::localizedStringKey)
      .Field("localeKey", &LocalizedEntry::localizedStringKey)
      .Field("rawString", &LocalizedEntry::rawString);
}

void FieldCodec<LocalizedEntry>::Read(const Json& j, LocalizedEntry& out, LoadContext& ctx) {
  if (j.is_string()) {
    out = LocalizedEntry::Key(j.get<std::string>());
    return;
  }
  StructCodec<LocalizedEntry>::Read(j, out, ctx);
  // Without an explicit flag, the presence of a key field decides: {"rawString": "Hi"} is raw,
  // {"localeKey": "k"} is a key, and if both a key and a raw string are given the key wins.
  if (j.is_object() && !j.contains("isValueLocalizedStringKey")) {
    out.isValueLocalizedStringKey = j.contains("localizedStringKey") || j.contains("localeKey");
  }
}

// Input that is neither a string nor an object fails before out is touched.
void FieldCodec<LocalizedText>::Read(const Json& j, LocalizedText& out, LoadContext& ctx) {
  if (j.is_string()) {
    out.localizedEntry = LocalizedEntry::Key(j.get<std::string>());
  } else if (!j.is_object()) {
    ctx.Fail(std::string("expected a key or an object, found ") + JsonTypeName(j));
    return;
  } else {
    for (const auto& [key, value] : j.items()) {
      // Adds the field's name to the context's path while its value is read, so an error can tell
      // where it occurred.
      LoadContext::PathScope at(ctx, key);
      if (key == "localizedEntry") {
        FieldCodec<LocalizedEntry>::Read(value, out.localizedEntry, ctx);
      } else if (key == "localizedTextParams") {
        FieldCodec<std::vector<LocalizedEntry>>::Read(value, out.localizedTextParams, ctx);
      } else {
        ctx.Fail("unknown field '" + key + "'");
      }
    }
  }
  // The fields were written directly, so the cached text has to be invalidated by hand;
  // subscribers hear of the loaded text through this call.
  out.MarkDirty();
}

}  // namespace rampline::engine
