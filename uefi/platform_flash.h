// The board's flash service, as the board's firmware declares it: the resident service checks an
// update capsule, and the flash driver that travels inside the capsule writes it. Both share an
// information block whose fields are pointers at fixed, odd offsets. Declared here for the setup
// utility, which calls it, and for the reference board, which provides it.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kPlatformFlashProtocolGuid = {
    0x87d4c966, 0x0b3d, 0x486b, {0x8d, 0x53, 0xe5, 0xd1, 0xc9, 0xd8, 0x2e, 0x40}};
// The FFS file of a capsule that holds its flash driver.
inline constexpr EFI_GUID kFlashDriverFileGuid = {
    0x97af1d95, 0x203c, 0x42de, {0x8d, 0x6b, 0xd1, 0x3e, 0xb7, 0xe5, 0xa5, 0x5a}};

// A capsule that the platform leaves in memory arrives as an update capsule: the standard capsule
// header, whose GUID the variable "FwUpdCapGuid" names (the default when it is absent), then the
// firmware capsule.
inline constexpr EFI_GUID kUpdateCapsuleVariableGuid = {
    0x8e99c26b, 0x2c18, 0x44ce, {0x9f, 0x89, 0x1d, 0x93, 0x48, 0x57, 0xce, 0xa2}};
inline constexpr const CHAR16* kUpdateCapsuleVariable = u"FwUpdCapGuid";
inline constexpr EFI_GUID kDefaultUpdateCapsuleGuid = {
    0x261af9e7, 0xe010, 0x5519, {0x8c, 0x18, 0x19, 0xc9, 0xe2, 0xbf, 0xe6, 0xb3}};

// What a caller writes into the mode word before every verify and every update.
inline constexpr uint32_t kFlashModeWord = 0x00040101;
// The third argument of verify and update.
inline constexpr UINTN kFlashCallArgument = 16;

// Called by the service while it writes; the service's progress word says how far it is.
using FLASH_PROGRESS_CALLBACK = void(EFIAPI*)();

struct PLATFORM_FLASH_PROTOCOL;

// 0 when the image was written, anything else on failure (the block's error text says why).
using PLATFORM_FLASH_UPDATE = UINTN(EFIAPI*)(const void* image, FLASH_PROGRESS_CALLBACK progress,
                                             UINTN argument);
// 0 when the image is accepted.
using PLATFORM_FLASH_VERIFY = UINTN(EFIAPI*)(const void* image, FLASH_PROGRESS_CALLBACK progress,
                                             UINTN argument, PLATFORM_FLASH_PROTOCOL* self);

#pragma pack(push, 1)
struct FLASH_INFO_BLOCK {
  uint8_t reserved0[25];
  const char* version_major;
  const char* version_minor;
  uint8_t reserved1[8];
  const char* date;
  uint8_t reserved2[4];
  uint32_t* mode_word;
  uint32_t* progress_word;
  const char* model;
  const char* error_text;
  uint8_t reserved3[3];
};
#pragma pack(pop)
static_assert(offsetof(FLASH_INFO_BLOCK, version_major) == 25);
static_assert(offsetof(FLASH_INFO_BLOCK, version_minor) == 33);
static_assert(offsetof(FLASH_INFO_BLOCK, date) == 49);
static_assert(offsetof(FLASH_INFO_BLOCK, mode_word) == 61);
static_assert(offsetof(FLASH_INFO_BLOCK, progress_word) == 69);
static_assert(offsetof(FLASH_INFO_BLOCK, model) == 77);
static_assert(offsetof(FLASH_INFO_BLOCK, error_text) == 85);
static_assert(sizeof(FLASH_INFO_BLOCK) == 96);

struct PLATFORM_FLASH_PROTOCOL {
  void* reserved;
  FLASH_INFO_BLOCK* info;
  PLATFORM_FLASH_UPDATE update;
  PLATFORM_FLASH_VERIFY verify;
};
static_assert(offsetof(PLATFORM_FLASH_PROTOCOL, info) == 8);
static_assert(offsetof(PLATFORM_FLASH_PROTOCOL, update) == 16);
static_assert(offsetof(PLATFORM_FLASH_PROTOCOL, verify) == 24);

// ---- Capsule files
// -------------------------------------------------------------------------------

// The header of a firmware capsule file. `capsule_image_size` is the whole file's size;
// `image_offset`, counted from the header's start, is where its firmware volumes begin.
inline constexpr EFI_GUID kFirmwareCapsuleGuid = {
    0x4a3ca68b, 0x7723, 0x48fb, {0x80, 0x3d, 0x57, 0x8c, 0xc1, 0xfe, 0xc4, 0x4d}};

struct FIRMWARE_CAPSULE_HEADER {
  EFI_GUID capsule_guid;
  uint32_t header_size;
  uint32_t flags;
  uint32_t capsule_image_size;
  uint16_t image_offset;
  uint16_t reserved;
};
static_assert(sizeof(FIRMWARE_CAPSULE_HEADER) == 32);
static_assert(offsetof(FIRMWARE_CAPSULE_HEADER, capsule_image_size) == 24);
static_assert(offsetof(FIRMWARE_CAPSULE_HEADER, image_offset) == 28);
