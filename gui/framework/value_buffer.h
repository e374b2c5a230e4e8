// An owned copy of a value: a pool buffer and its size in bytes. Widgets keep their setup value in
// one, so the bytes have exactly one owner and are freed once, and no reader goes past the size.
#pragma once

#include <cstdint>
#include <utility>

#include "browser/lib/pool.h"
#include "uefi/base.h"

class CValueBuffer {
 public:
  CValueBuffer() = default;
  CValueBuffer(CValueBuffer&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  CValueBuffer& operator=(CValueBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  // Holds a copy of the `size` bytes at `data`; null or 0 leaves it empty. Returns false, empty,
  // when the copy cannot be allocated.
  bool Assign(const void* data, UINTN size);
  void Clear() {
    data_.reset();
    size_ = 0;
  }
  const uint8_t* Data() const { return data_.get(); }
  UINTN Size() const { return size_; }
  bool IsEmpty() const { return size_ == 0; }

 private:
  PoolPtr<uint8_t> data_;
  UINTN size_ = 0;
};
