// The board's key-code protocol on the console-input handle: one key with its shift and toggle
// state per read. This is our declaration of a firmware protocol that the standard does not
// define.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kKeyCodeProtocolGuid = {
    0x0ADFB62D, 0xFF74, 0x484C, {0x89, 0x44, 0xF8, 0x5C, 0x4B, 0xEA, 0x87, 0xA8}};

// Bit of the toggle state: the record carries only key state (a modifier pressed alone).
inline constexpr uint8_t kKeyCodeStateExposed = 0x40;
inline constexpr size_t kKeyCodeFirmwareBytes = 11;

// The protocol's key record. Its last bytes belong to the firmware and are passed on unread.
struct KEY_CODE_RECORD {
  uint16_t scan_code;
  CHAR16 unicode_char;
  uint32_t shift_state;
  uint8_t toggle_state;
  uint8_t firmware_bytes[kKeyCodeFirmwareBytes];
};
static_assert(sizeof(KEY_CODE_RECORD) == 20);
static_assert(offsetof(KEY_CODE_RECORD, shift_state) == 4);
static_assert(offsetof(KEY_CODE_RECORD, toggle_state) == 8);

struct KEY_CODE_PROTOCOL;

using KEY_CODE_RESET = EFI_STATUS(EFIAPI*)(KEY_CODE_PROTOCOL* self, BOOLEAN extended_verification);
// EFI_SUCCESS with a key, EFI_NOT_READY when none is pending.
using KEY_CODE_READ_KEY = EFI_STATUS(EFIAPI*)(KEY_CODE_PROTOCOL* self, KEY_CODE_RECORD* key);

struct KEY_CODE_PROTOCOL {
  KEY_CODE_RESET reset;
  KEY_CODE_READ_KEY read_key;
  EFI_EVENT wait_for_key;  // signalled while a key is pending
};
static_assert(offsetof(KEY_CODE_PROTOCOL, read_key) == 8);
