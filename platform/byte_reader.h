// The one reader of outside bytes: variables, forms packages, device paths, images, capsules,
// archives and packets are all taken apart through it. A read past the end sets a sticky failure
// and yields zeros, so a parser reads its fields in order and checks `Failed()` once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "uefi/base.h"

using ByteSpan = std::span<const uint8_t>;
using MutableByteSpan = std::span<uint8_t>;

class ByteReader {
 public:
  constexpr explicit ByteReader(ByteSpan bytes) : bytes_(bytes) {}

  constexpr bool Failed() const { return failed_; }
  constexpr size_t Position() const { return position_; }
  constexpr size_t Remaining() const { return bytes_.size() - position_; }
  constexpr bool AtEnd() const { return position_ == bytes_.size(); }

  constexpr uint8_t Le8() { return static_cast<uint8_t>(ReadLittleEndian(1)); }
  constexpr uint16_t Le16() { return static_cast<uint16_t>(ReadLittleEndian(2)); }
  constexpr uint32_t Le24() { return static_cast<uint32_t>(ReadLittleEndian(3)); }
  constexpr uint32_t Le32() { return static_cast<uint32_t>(ReadLittleEndian(4)); }
  constexpr uint64_t Le64() { return ReadLittleEndian(8); }
  constexpr uint16_t Be16() { return static_cast<uint16_t>(ReadBigEndian(2)); }
  constexpr uint32_t Be32() { return static_cast<uint32_t>(ReadBigEndian(4)); }

  EFI_GUID Guid() {
    EFI_GUID guid{};
    const ByteSpan raw = Bytes(sizeof(guid));
    if (!raw.empty()) std::memcpy(&guid, raw.data(), sizeof(guid));
    return guid;
  }

  // The next `count` bytes, or an empty span (and failure) when fewer remain.
  constexpr ByteSpan Bytes(size_t count) {
    if (!Has(count)) return {};
    const ByteSpan result = bytes_.subspan(position_, count);
    position_ += count;
    return result;
  }

  constexpr ByteSpan Rest() { return Bytes(Remaining()); }
  constexpr void Skip(size_t count) { (void)Bytes(count); }

  // Moves to an absolute offset; an offset past the end fails the reader.
  constexpr void Seek(size_t offset) {
    if (offset > bytes_.size()) {
      failed_ = true;
      position_ = bytes_.size();
      return;
    }
    position_ = offset;
  }

  // A UTF-16 string up to and including its terminator. The result holds the characters without
  // the terminator, as little-endian byte pairs; an unterminated string fails the reader.
  constexpr ByteSpan TerminatedUtf16() {
    for (size_t at = position_; at + 1 < bytes_.size(); at += 2) {
      if (bytes_[at] == 0 && bytes_[at + 1] == 0) {
        const ByteSpan text = bytes_.subspan(position_, at - position_);
        position_ = at + 2;
        return text;
      }
    }
    failed_ = true;
    position_ = bytes_.size();
    return {};
  }

  // An ASCII string up to and including its terminator, without the terminator.
  constexpr ByteSpan TerminatedAscii() {
    for (size_t at = position_; at < bytes_.size(); ++at) {
      if (bytes_[at] == 0) {
        const ByteSpan text = bytes_.subspan(position_, at - position_);
        position_ = at + 1;
        return text;
      }
    }
    failed_ = true;
    position_ = bytes_.size();
    return {};
  }

  constexpr void Fail() { failed_ = true; }

 private:
  constexpr bool Has(size_t count) {
    if (failed_ || count > Remaining()) {
      failed_ = true;
      return false;
    }
    return true;
  }

  constexpr uint64_t ReadLittleEndian(size_t width) {
    const ByteSpan raw = Bytes(width);
    uint64_t value = 0;
    for (size_t i = raw.size(); i > 0; --i) value = (value << 8) | raw[i - 1];
    return value;
  }

  constexpr uint64_t ReadBigEndian(size_t width) {
    const ByteSpan raw = Bytes(width);
    uint64_t value = 0;
    for (const uint8_t byte : raw) value = (value << 8) | byte;
    return value;
  }

  ByteSpan bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

// Little-endian stores into a caller's buffer, bounds-checked the same way.
class ByteWriter {
 public:
  constexpr explicit ByteWriter(MutableByteSpan bytes) : bytes_(bytes) {}

  constexpr bool Failed() const { return failed_; }
  constexpr size_t Position() const { return position_; }

  constexpr void Le8(uint8_t value) { WriteLittleEndian(value, 1); }
  constexpr void Le16(uint16_t value) { WriteLittleEndian(value, 2); }
  constexpr void Le32(uint32_t value) { WriteLittleEndian(value, 4); }
  constexpr void Le64(uint64_t value) { WriteLittleEndian(value, 8); }

  void Bytes(ByteSpan data) {
    if (failed_ || data.size() > bytes_.size() - position_) {
      failed_ = true;
      return;
    }
    if (!data.empty()) std::memcpy(bytes_.data() + position_, data.data(), data.size());
    position_ += data.size();
  }

 private:
  constexpr void WriteLittleEndian(uint64_t value, size_t width) {
    if (failed_ || width > bytes_.size() - position_) {
      failed_ = true;
      return;
    }
    for (size_t i = 0; i < width; ++i)
      bytes_[position_ + i] = static_cast<uint8_t>(value >> (8 * i));
    position_ += width;
  }

  MutableByteSpan bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};
