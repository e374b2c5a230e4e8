// The stored form of setup passwords: upper-cased (passwords are compared without case), then
// every character XORed with its 1-based position times the build's password multiplier. The
// encoding is reversible; it is the format of the password record, not a secret.
#pragma once

#include <cstdint>

#include "uefi/base.h"

inline constexpr size_t kPasswordCharacters = 20;
inline constexpr size_t kPasswordFieldBytes = kPasswordCharacters * sizeof(CHAR16);

// The 81-byte content of the password variable: the user password (asked at boot), the
// administrator password (asked at setup entry), each encoded, all zero when not installed; then
// the quiet-boot byte.
struct SETUP_PASSWORD_RECORD {
  uint8_t user_password[kPasswordFieldBytes];  // UTF-16, encoded
  uint8_t administrator_password[kPasswordFieldBytes];
  uint8_t quiet_boot;
};
static_assert(sizeof(SETUP_PASSWORD_RECORD) == 81);

// Password-state bits.
inline constexpr uint32_t kUserPasswordInstalled = 0x1;
inline constexpr uint32_t kAdministratorPasswordInstalled = 0x2;

// Encodes the first `size` / 2 characters of `text` in place.
void EncodePassword(CHAR16* text, UINTN size);

// The state bits of a password record's bytes; 0 unless it is exactly 81 bytes long.
uint32_t PasswordStateOf(const uint8_t* record, UINTN size);
