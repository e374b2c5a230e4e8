// An owning pointer to an intrusively counted framework object (an element, a view, a layout, a
// listener). It holds one reference and drops it when it goes away, so a caller never pairs
// Retain and Release by hand.
#pragma once

#include <utility>

// T provides Retain() and Release(); Release() deletes the object when the count reaches zero.
template <typename T>
class CRef {
 public:
  CRef() = default;
  // Takes a new reference to `object`.
  explicit CRef(T* object) : object_(object) {
    if (object_ != nullptr) object_->Retain();
  }
  CRef(const CRef& other) : CRef(other.object_) {}
  CRef(CRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CRef& operator=(CRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CRef() {
    if (object_ != nullptr) object_->Release();
  }

  // Takes over the reference that the caller already holds (the creator's reference).
  static CRef Adopt(T* object) {
    CRef ref;
    ref.object_ = object;
    return ref;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};
