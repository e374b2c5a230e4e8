// The key record that the front end's key reader fills and that the key maps read: the key of
// the firmware's key-code protocol, or of Simple Text Input Ex in the same shape.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

// Shift-state bits of a key, as the UEFI simple text input standard numbers them.
inline constexpr uint32_t kShiftStateValid = 0x80000000;
inline constexpr uint32_t kRightShiftPressed = 0x00000001;
inline constexpr uint32_t kLeftShiftPressed = 0x00000002;
inline constexpr uint32_t kRightControlPressed = 0x00000004;
inline constexpr uint32_t kLeftControlPressed = 0x00000008;
inline constexpr uint32_t kRightAltPressed = 0x00000010;
inline constexpr uint32_t kLeftAltPressed = 0x00000020;
inline constexpr uint32_t kRightLogoPressed = 0x00000040;
inline constexpr uint32_t kLeftLogoPressed = 0x00000080;

// Scan codes of the UEFI simple text input standard that the key maps name.
inline constexpr uint16_t kScanNull = 0x00;
inline constexpr uint16_t kScanUp = 0x01;
inline constexpr uint16_t kScanDown = 0x02;
inline constexpr uint16_t kScanRight = 0x03;
inline constexpr uint16_t kScanLeft = 0x04;
inline constexpr uint16_t kScanHome = 0x05;
inline constexpr uint16_t kScanEnd = 0x06;
inline constexpr uint16_t kScanPageUp = 0x09;
inline constexpr uint16_t kScanPageDown = 0x0A;
inline constexpr uint16_t kScanF1 = 0x0B;
inline constexpr uint16_t kScanEscape = 0x17;

struct KEY_CODE_DATA {
  uint16_t scan_code;
  CHAR16 unicode_char;
  uint32_t shift_state;
  uint8_t toggle_state;
  uint8_t firmware_bytes[11];
};
static_assert(sizeof(KEY_CODE_DATA) == 20);
static_assert(offsetof(KEY_CODE_DATA, unicode_char) == 2);
static_assert(offsetof(KEY_CODE_DATA, shift_state) == 4);
static_assert(offsetof(KEY_CODE_DATA, toggle_state) == 8);

// The codes that the firmware puts in a key's first firmware byte for lone modifiers. The
// screens take such a key and do nothing with it.
inline constexpr size_t kFirmwareKeyCodeByte = 0;
inline constexpr uint8_t kFirmwareModifierKeys[] = {31, 103, 85};

inline bool IsFirmwareModifierKey(const KEY_CODE_DATA& key) {
  for (const uint8_t code : kFirmwareModifierKeys) {
    if (key.firmware_bytes[kFirmwareKeyCodeByte] == code) return true;
  }
  return false;
}
