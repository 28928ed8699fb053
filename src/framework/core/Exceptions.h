#pragma once
// The framework's exception policy: misuse and invalid arguments are reported through
// Exceptions::Throw, which raises them when the "diagnostics" switch "throwExceptions"
// is on and otherwise writes them to the engine's error log and lets the caller go on.
#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/core/Event.h"

namespace Talvane {

class PropertyTree;

// Base of the failures the framework reports through the policy. Each records the
// call stack where it was made, for the log lines that report it.
class FrameworkException : public std::runtime_error {
 public:
  explicit FrameworkException(const std::string& message);
  const std::string& StackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

// The failure's type, message and, for framework failures, the stack where it was made.
std::string DescribeException(const std::exception& failure);
// The recorded stack of a framework failure; empty for any other.
std::string StackTraceOf(const std::exception& failure);

class ArgumentException : public FrameworkException {
 public:
  using FrameworkException::FrameworkException;
};

// A required argument was missing; what() names the parameter.
class ArgumentNullException : public ArgumentException {
 public:
  explicit ArgumentNullException(const std::string& parameter)
      : ArgumentException("Value cannot be null. Parameter name: " + parameter),
        parameter_(parameter) {}
  const std::string& Parameter() const { return parameter_; }

 private:
  std::string parameter_;
};

class ArgumentOutOfRangeException : public ArgumentException {
 public:
  ArgumentOutOfRangeException(const std::string& parameter, const std::string& message)
      : ArgumentException(message + " Parameter name: " + parameter), parameter_(parameter) {}
  const std::string& Parameter() const { return parameter_; }

 private:
  std::string parameter_;
};

class InvalidOperationException : public FrameworkException {
 public:
  using FrameworkException::FrameworkException;
};

class Exceptions {
 public:
  // Binds the policy to the tree's "throwExceptions" property and follows its changes;
  // without a tree the switch is a fixed "true".
  static void Initialize(const std::shared_ptr<PropertyTree>& diagnosticsTree);
  static bool ThrowExceptions() { return throwExceptions_.load(std::memory_order_relaxed); }
  // Tests and tools set the switch directly.
  static void SetThrowExceptions(bool value) { throwExceptions_.store(value); }

  // Raises `exception` when the switch is on; otherwise raises WouldThrow, logs the
  // text after "Exception has not been thrown! " and returns.
  template <class E>
  static void Throw(const E& exception) {
    if (ThrowExceptions()) throw exception;
    Report(exception);
  }

  static Event<const std::exception&> WouldThrow;

 private:
  static void Report(const std::exception& exception);
  static inline std::atomic<bool> throwExceptions_{false};
};

}  // namespace Talvane
