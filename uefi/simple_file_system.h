// The simple file system protocol of the UEFI standard (a FAT volume's root directory) and the
// file protocol it opens, with the file and file-system information records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kSimpleFileSystemProtocolGuid = {
    0x964e5b22, 0x6459, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
inline constexpr EFI_GUID kFileInfoGuid = {
    0x09576e92, 0x6d3f, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
inline constexpr EFI_GUID kFileSystemInfoGuid = {
    0x09576e93, 0x6d3f, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

inline constexpr uint64_t EFI_FILE_MODE_READ = 0x0000000000000001;
inline constexpr uint64_t EFI_FILE_MODE_WRITE = 0x0000000000000002;
inline constexpr uint64_t EFI_FILE_MODE_CREATE = 0x8000000000000000;

inline constexpr uint64_t EFI_FILE_READ_ONLY = 0x01;
inline constexpr uint64_t EFI_FILE_HIDDEN = 0x02;
inline constexpr uint64_t EFI_FILE_SYSTEM = 0x04;
inline constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;
inline constexpr uint64_t EFI_FILE_ARCHIVE = 0x20;

inline constexpr uint64_t EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION = 0x00010000;
inline constexpr uint64_t EFI_FILE_PROTOCOL_REVISION = 0x00010000;

struct EFI_FILE_PROTOCOL;

using EFI_FILE_OPEN = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** new_handle,
                                          const CHAR16* file_name, uint64_t open_mode,
                                          uint64_t attributes);
using EFI_FILE_CLOSE = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self);
using EFI_FILE_DELETE = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self);
using EFI_FILE_READ = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self, UINTN* buffer_size,
                                          void* buffer);
using EFI_FILE_WRITE = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self, UINTN* buffer_size,
                                           const void* buffer);
using EFI_FILE_GET_POSITION = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self, uint64_t* position);
using EFI_FILE_SET_POSITION = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self, uint64_t position);
using EFI_FILE_GET_INFO = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self,
                                              const EFI_GUID* information_type, UINTN* buffer_size,
                                              void* buffer);
using EFI_FILE_SET_INFO = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self,
                                              const EFI_GUID* information_type, UINTN buffer_size,
                                              const void* buffer);
using EFI_FILE_FLUSH = EFI_STATUS(EFIAPI*)(EFI_FILE_PROTOCOL* self);

struct EFI_FILE_PROTOCOL {
  uint64_t revision;
  EFI_FILE_OPEN open;
  EFI_FILE_CLOSE close;
  EFI_FILE_DELETE delete_file;
  EFI_FILE_READ read;
  EFI_FILE_WRITE write;
  EFI_FILE_GET_POSITION get_position;
  EFI_FILE_SET_POSITION set_position;
  EFI_FILE_GET_INFO get_info;
  EFI_FILE_SET_INFO set_info;
  EFI_FILE_FLUSH flush;
};
static_assert(sizeof(EFI_FILE_PROTOCOL) == 88);
static_assert(offsetof(EFI_FILE_PROTOCOL, read) == 32);
static_assert(offsetof(EFI_FILE_PROTOCOL, get_info) == 64);

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL;

using EFI_SIMPLE_FILE_SYSTEM_OPEN_VOLUME =
    EFI_STATUS(EFIAPI*)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root);

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  uint64_t revision;
  EFI_SIMPLE_FILE_SYSTEM_OPEN_VOLUME open_volume;
};
static_assert(sizeof(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL) == 16);

// Both records end in a NUL-terminated name of variable length; `size` counts the whole record.
struct EFI_FILE_INFO {
  uint64_t size;
  uint64_t file_size;
  uint64_t physical_size;
  EFI_TIME create_time;
  EFI_TIME last_access_time;
  EFI_TIME modification_time;
  uint64_t attribute;
  CHAR16 file_name[1];
};
static_assert(offsetof(EFI_FILE_INFO, file_size) == 8);
static_assert(offsetof(EFI_FILE_INFO, attribute) == 72);
static_assert(offsetof(EFI_FILE_INFO, file_name) == 80);

struct EFI_FILE_SYSTEM_INFO {
  uint64_t size;
  BOOLEAN read_only;
  uint64_t volume_size;
  uint64_t free_space;
  uint32_t block_size;
  CHAR16 volume_label[1];
};
static_assert(offsetof(EFI_FILE_SYSTEM_INFO, volume_size) == 16);
static_assert(offsetof(EFI_FILE_SYSTEM_INFO, block_size) == 32);
static_assert(offsetof(EFI_FILE_SYSTEM_INFO, volume_label) == 36);
