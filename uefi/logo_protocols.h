// Protocols of other drivers that the POST logo code calls: the OEM badging protocol, which hands
// out images to show at boot; the pending-reset record of a driver that wants the machine reset
// before POST goes on; and the platform's own logo provider. These are our declarations of
// protocols that the UEFI standard does not define.
#pragma once

#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kOemBadgingProtocolGuid = {
    0x170e13c0, 0xbf1b, 0x4218, {0x87, 0x1d, 0x2a, 0xbd, 0xc6, 0xf8, 0x87, 0xbc}};
inline constexpr EFI_GUID kPendingResetProtocolGuid = {
    0x6cecd5bb, 0x28b5, 0x479a, {0x95, 0x32, 0x69, 0x9b, 0x9a, 0x09, 0x12, 0xde}};
inline constexpr EFI_GUID kPlatformLogoProtocolGuid = {
    0x8fe545e5, 0xdca9, 0x4d52, {0xbf, 0xcd, 0x8f, 0x13, 0xe7, 0x17, 0x01, 0x5f}};

enum EFI_BADGING_FORMAT : uint32_t {
  EfiBadgingFormatBmp,
  EfiBadgingFormatJpeg,
  EfiBadgingFormatTiff,
  EfiBadgingFormatGif,
  EfiBadgingFormatUnknown,
};

struct EFI_OEM_BADGING_PROTOCOL;

// Instance after instance (*instance counts up from 0); an error when there are no more. The
// display attribute is a placement code of the POST logo; x and y go with it.
using EFI_BADGING_GET_IMAGE = EFI_STATUS(EFIAPI*)(EFI_OEM_BADGING_PROTOCOL* self,
                                                  uint32_t* instance, EFI_BADGING_FORMAT* format,
                                                  uint8_t** image_data, UINTN* image_size,
                                                  uint32_t* display_attribute, UINTN* x, UINTN* y);

struct EFI_OEM_BADGING_PROTOCOL {
  EFI_BADGING_GET_IMAGE get_image;
};

// The whole interface of the pending-reset protocol is this record.
struct PENDING_RESET_PROTOCOL {
  uint8_t pending;
  uint8_t reset_type;  // an EFI_RESET_TYPE
};
static_assert(sizeof(PENDING_RESET_PROTOCOL) == 2);

struct PLATFORM_LOGO_PROTOCOL;

// The platform's logo row: `get_logo` gives a BMP image and its place; `logo_shown` is called
// after it was drawn.
struct PLATFORM_LOGO_PROTOCOL {
  EFI_STATUS(EFIAPI* logo_shown)(PLATFORM_LOGO_PROTOCOL* self);
  EFI_STATUS(EFIAPI* get_logo)(PLATFORM_LOGO_PROTOCOL* self, UINTN* x, UINTN* y, uint8_t** image);
};
