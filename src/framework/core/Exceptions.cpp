/*
 * Decides whether a reported misuse is thrown or only logged, and builds the stack text that
 * framework failures carry. The switch follows one property of the diagnostics tree: Initialize
 * reads its value once and then subscribes, so later changes reach the atomic flag that Throw
 * tests. With the switch off, Throw hands the exception to Report, which tells the WouldThrow
 * listeners before it writes the log line.
 */
#include "framework/core/Exceptions.h"

#include <execinfo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "engine/EngineLog.h"
#include "framework/core/LoggerOutputConfig.h"
#include "framework/core/PropertyTree.h"

namespace Talvane {

Event<const std::exception&> Exceptions::WouldThrow;

namespace {

// The frames above the exception's constructor, one "at ..." line each.
std::string CaptureStackTrace() {
  std::array<void*, 32> frames{};
  const int count = backtrace(frames.data(), static_cast<int>(frames.size()));
  char** symbols = backtrace_symbols(frames.data(), count);
  if (symbols == nullptr) return {};
  std::string trace;
  constexpr int kOwnFrames = 2;  // CaptureStackTrace and the constructor
  // With 10 captured frames, entries 2 to 9 are written. With two frames or fewer the trace stays
  // empty, and DescribeException then adds no stack.
  for (int i = kOwnFrames; i < count; ++i) {
    if (!trace.empty()) trace += '\n';
    trace += "  at ";
    trace += symbols[i];
  }
  std::free(symbols);  // NOLINT: backtrace_symbols allocates with malloc
  return trace;
}

// Only the whole word counts, in any letter case: "TRUE" is true, while "1" and " true" are false.
bool IsTrue(std::string value) {
  std::transform(value.begin(), value.end(), value.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return value == "true";
}

// The property the policy follows; kept so a second Initialize can let go of the first.
struct Binding {
  std::shared_ptr<PropertyTree::StringProperty> property;
  int token = 0;
};
Binding& CurrentBinding() {
  static Binding binding;
  return binding;
}

}  // namespace

FrameworkException::FrameworkException(const std::string& message)
    : std::runtime_error(message), stackTrace_(CaptureStackTrace()) {}

std::string StackTraceOf(const std::exception& failure) {
  if (const auto* framework = dynamic_cast<const FrameworkException*>(&failure)) {
    return framework->StackTrace();
  }
  return {};
}

std::string DescribeException(const std::exception& failure) {
  std::string text = FilteredLogger::RuntimeTypeName(failure) + ": " + failure.what();
  std::string trace = StackTraceOf(failure);
  if (!trace.empty()) text += "\n" + trace;
  return text;
}

void Exceptions::Initialize(const std::shared_ptr<PropertyTree>& diagnosticsTree) {
  Binding& binding = CurrentBinding();
  // The token has meaning only for the event that issued it, so the old property is released
  // before the binding is reset.
  if (binding.property) binding.property->ValueChanged.Unsubscribe(binding.token);
  binding = {};
  std::shared_ptr<PropertyTree::StringProperty> property;
  if (diagnosticsTree) property = diagnosticsTree->GetProperty("throwExceptions");
  if (!property) {
    throwExceptions_.store(true);
    return;
  }
  throwExceptions_.store(IsTrue(property->Value()));
  binding.property = property;
  binding.token = property->ValueChanged.Subscribe(
      [](const std::string& value) { throwExceptions_.store(IsTrue(value)); });
}

void Exceptions::Report(const std::exception& exception) {
  // Listeners run on the reporting thread, and one that throws keeps the log line from being
  // written.
  WouldThrow(exception);
  rampline::engine::EngineLog::Exception(std::string("Exception has not been thrown! ") +
                                         exception.what());
}

}  // namespace Talvane
