#pragma once
// Base of everything a scene holds (scene objects and components), and the
// handle that observes one: a handle reads as empty once its target is gone.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace rampline::engine {

class Object {
 public:
  Object() : token_(std::make_shared<char>(0)) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True once destruction was requested: no callback reaches the object any more.
  bool IsDestroyRequested() const { return destroyRequested_; }

 protected:
  void MarkDestroyRequested() { destroyRequested_ = true; }

 private:
  template <class T>
  friend class Handle;
  std::shared_ptr<char> token_;  // handles hold weak references to it
  bool destroyRequested_ = false;
};

// Non-owning reference to an Object (or a type derived from it).
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: null converts implicitly, as for pointers
  Handle(T* target) {        // NOLINT: a pointer converts implicitly
    if (target) {
      token_ = static_cast<const Object*>(target)->token_;
      ptr_ = target;
    }
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : Handle(other.get()) {}  // NOLINT

  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  // Alive and no destruction requested: safe to call into.
  bool IsUsable() const {
    T* p = get();
    return p && !static_cast<const Object*>(p)->IsDestroyRequested();
  }
  void reset() {
    token_.reset();
    ptr_ = nullptr;
  }

  friend bool operator==(const Handle& a, const Handle& b) { return a.get() == b.get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  std::weak_ptr<char> token_;
  T* ptr_ = nullptr;
};

}  // namespace rampline::engine
