// The wide formatted print with which on-screen texts, configuration strings and messages are
// built. Directives: %s (UTF-16), %S and %a (ASCII), %c, %d and %i, %x and %X with "0", a width
// or "*" and "l" (64-bit), %g and %G (GUID), %r (status name) and %%. Arguments are passed typed,
// so a directive never reads a value of another kind: a missing argument or a null string or GUID
// prints nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "uefi/base.h"

// One argument of a formatted print: an integer (kept sign-extended to 64 bits) or a pointer.
class PrintArgument {
 public:
  template <typename T>
  requires std::is_integral_v<T>
  constexpr PrintArgument(T value)  // NOLINT(google-explicit-constructor): a print argument
      : integer_(std::is_signed_v<T> ? static_cast<uint64_t>(static_cast<int64_t>(value))
                                     : static_cast<uint64_t>(value)) {}
  template <typename T>
  requires std::is_enum_v<T>
  constexpr PrintArgument(T value)  // NOLINT(google-explicit-constructor)
      : PrintArgument(static_cast<std::underlying_type_t<T>>(value)) {}
  constexpr PrintArgument(const CHAR16* text) : pointer_(text) {}    // NOLINT
  constexpr PrintArgument(const char* text) : pointer_(text) {}      // NOLINT
  constexpr PrintArgument(const EFI_GUID* guid) : pointer_(guid) {}  // NOLINT
  constexpr PrintArgument(std::nullptr_t) {}                         // NOLINT

  constexpr uint64_t Integer() const { return integer_; }
  constexpr const void* Pointer() const { return pointer_; }

 private:
  uint64_t integer_ = 0;
  const void* pointer_ = nullptr;
};

inline constexpr UINTN kFormatFailed = ~UINTN{0};
inline constexpr UINTN kNoCapacityLimit = 0;

// Formats into `buffer`, which holds `capacity` characters including the terminator (0: no
// limit). Returns the number of characters written without the terminator, or kFormatFailed for
// a null buffer or format. Output stops at the capacity; the terminator is always written.
UINTN FormatString(CHAR16* buffer, UINTN capacity, const CHAR16* format,
                   std::span<const PrintArgument> arguments);

template <typename... Arguments>
UINTN SPrintWide(CHAR16* buffer, UINTN capacity, const CHAR16* format,
                 const Arguments&... arguments) {
  const PrintArgument packed[] = {PrintArgument(arguments)..., PrintArgument(nullptr)};
  return FormatString(buffer, capacity, format, std::span(packed, sizeof...(Arguments)));
}

// As SPrintWide without a capacity: the caller's buffer must hold the result, and nothing is
// allocated. Texts from outside the driver are printed with SPrintWide and a capacity instead.
template <typename... Arguments>
UINTN SPrintWideAlloc(CHAR16* buffer, const CHAR16* format, const Arguments&... arguments) {
  return SPrintWide(buffer, kNoCapacityLimit, format, arguments...);
}

// The name of a status for %r, or null when the status has none.
const char* StatusName(EFI_STATUS status);
