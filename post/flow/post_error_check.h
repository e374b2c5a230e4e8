// The POST error check: a platform driver that knows of errors found during POST (a failed CMOS
// checksum, say) is asked to prompt for them, and its answer may send the user into setup.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kPostErrorStatusProtocolGuid = {
    0x3EBBF3E6, 0x455B, 0x4526, {0x86, 0x45, 0xAE, 0x5D, 0xF3, 0x27, 0xFB, 0xCD}};
inline constexpr EFI_GUID kPostErrorCheckProtocolGuid = {
    0xE9B69347, 0x0A01, 0x43BE, {0x99, 0xC1, 0x85, 0xC0, 0xE1, 0x46, 0xD4, 0xE0}};
inline constexpr EFI_GUID POST_ERROR_CHECK_EVENT = {
    0xFEF8E123, 0x4A35, 0x404C, {0x94, 0x95, 0xDC, 0xCE, 0x76, 0x37, 0x11, 0xEF}};
inline constexpr EFI_GUID kCmosFailFlagGuid = {
    0xC89DC9C7, 0x5105, 0x472C, {0xA7, 0x43, 0xB1, 0x62, 0x1E, 0x14, 0x2B, 0x41}};

// The platform's error record as far as it is used here; the rest is the platform's.
struct POST_ERROR_STATUS_PROTOCOL {
  uint8_t reserved0;
  uint8_t first_error;   // 1: an error to report
  uint8_t second_error;  // 1: an error to report
  uint8_t reserved1[5];
  EFI_STATUS(EFIAPI* prompt)(uint8_t* answer);
  void* reserved2[2];
  void(EFIAPI* refresh)();
};
static_assert(offsetof(POST_ERROR_STATUS_PROTOCOL, prompt) == 8);
static_assert(offsetof(POST_ERROR_STATUS_PROTOCOL, refresh) == 0x20);

struct POST_ERROR_CHECK_PROTOCOL {
  EFI_STATUS(EFIAPI* check)(POST_ERROR_STATUS_PROTOCOL* errors);
};

// A prompt result that asks for setup, as an answer byte of 1 does.
inline constexpr EFI_STATUS kPostErrorEnterSetup = 0x88000001;

void CheckPostErrors();
