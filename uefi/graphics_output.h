// The graphics output protocol (modes, the frame buffer and Blt) and the EDID protocols through
// which a display's capabilities are read for the choice of mode.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kGraphicsOutputProtocolGuid = {
    0x9042a9de, 0x23dc, 0x4a38, {0x96, 0xfb, 0x7a, 0xde, 0xd0, 0x80, 0x51, 0x6a}};
inline constexpr EFI_GUID kEdidDiscoveredProtocolGuid = {
    0x1c0c34f6, 0xd380, 0x41fa, {0xa0, 0x49, 0x8a, 0xd0, 0x6c, 0x1a, 0x66, 0xaa}};
inline constexpr EFI_GUID kEdidActiveProtocolGuid = {
    0xbd8c1056, 0x9f36, 0x44ec, {0x92, 0xa8, 0xa6, 0x33, 0x7f, 0x81, 0x79, 0x86}};

struct EFI_PIXEL_BITMASK {
  uint32_t red_mask;
  uint32_t green_mask;
  uint32_t blue_mask;
  uint32_t reserved_mask;
};
static_assert(sizeof(EFI_PIXEL_BITMASK) == 16);

enum EFI_GRAPHICS_PIXEL_FORMAT : uint32_t {
  PixelRedGreenBlueReserved8BitPerColor,
  PixelBlueGreenRedReserved8BitPerColor,
  PixelBitMask,
  PixelBltOnly,
  PixelFormatMax,
};

struct EFI_GRAPHICS_OUTPUT_MODE_INFORMATION {
  uint32_t version;
  uint32_t horizontal_resolution;
  uint32_t vertical_resolution;
  EFI_GRAPHICS_PIXEL_FORMAT pixel_format;
  EFI_PIXEL_BITMASK pixel_information;
  uint32_t pixels_per_scan_line;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION) == 36);
static_assert(offsetof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION, pixels_per_scan_line) == 32);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE {
  uint32_t max_mode;
  uint32_t mode;
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* info;
  UINTN size_of_info;
  EFI_PHYSICAL_ADDRESS frame_buffer_base;
  UINTN frame_buffer_size;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE) == 40);

// One pixel in a Blt buffer: blue, green, red, reserved, so a little-endian word reads 0x00RRGGBB.
struct EFI_GRAPHICS_OUTPUT_BLT_PIXEL {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t reserved;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL) == 4);

enum EFI_GRAPHICS_OUTPUT_BLT_OPERATION : uint32_t {
  EfiBltVideoFill,
  EfiBltVideoToBltBuffer,
  EfiBltBufferToVideo,
  EfiBltVideoToVideo,
  EfiGraphicsOutputBltOperationMax,
};

struct EFI_GRAPHICS_OUTPUT_PROTOCOL;

using EFI_GRAPHICS_OUTPUT_PROTOCOL_QUERY_MODE =
    EFI_STATUS(EFIAPI*)(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode_number,
                        UINTN* size_of_info, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info);
using EFI_GRAPHICS_OUTPUT_PROTOCOL_SET_MODE =
    EFI_STATUS(EFIAPI*)(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode_number);
// `delta` is the byte width of one Blt buffer row; 0 means `width` pixels.
using EFI_GRAPHICS_OUTPUT_PROTOCOL_BLT = EFI_STATUS(EFIAPI*)(
    EFI_GRAPHICS_OUTPUT_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* blt_buffer,
    EFI_GRAPHICS_OUTPUT_BLT_OPERATION blt_operation, UINTN source_x, UINTN source_y,
    UINTN destination_x, UINTN destination_y, UINTN width, UINTN height, UINTN delta);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL {
  EFI_GRAPHICS_OUTPUT_PROTOCOL_QUERY_MODE query_mode;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_SET_MODE set_mode;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_BLT blt;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* mode;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_PROTOCOL) == 32);

// Both EDID protocols carry the same record: the EDID bytes of the display, or none.
struct EFI_EDID_ACTIVE_PROTOCOL {
  uint32_t size_of_edid;
  uint8_t* edid;
};
static_assert(sizeof(EFI_EDID_ACTIVE_PROTOCOL) == 16);

struct EFI_EDID_DISCOVERED_PROTOCOL {
  uint32_t size_of_edid;
  uint8_t* edid;
};
static_assert(sizeof(EFI_EDID_DISCOVERED_PROTOCOL) == 16);
