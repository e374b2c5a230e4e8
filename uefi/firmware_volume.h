// Firmware volumes as the PI standard lays them out: the volume header and block map, FFS file
// headers with their types, attributes and states, the section headers and types, and the
// FIRMWARE_VOLUME2 and FIRMWARE_VOLUME_BLOCK2 protocols through which a driver reads its own file.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kFirmwareVolume2ProtocolGuid = {
    0x220e73b6, 0x6bdb, 0x4413, {0x84, 0x05, 0xb9, 0x74, 0xb1, 0x08, 0x61, 0x9a}};
inline constexpr EFI_GUID kFirmwareVolumeBlock2ProtocolGuid = {
    0x8f644fa9, 0xe850, 0x4db1, {0x9c, 0xe2, 0x0b, 0x44, 0x69, 0x8e, 0x8d, 0xa4}};
inline constexpr EFI_GUID kFirmwareFileSystem2Guid = {
    0x8c8ce578, 0x8a3d, 0x4f1c, {0x99, 0x35, 0x89, 0x61, 0x85, 0xc3, 0x2d, 0xd3}};
inline constexpr EFI_GUID kFirmwareFileSystem3Guid = {
    0x5473c07a, 0x3dcb, 0x4dca, {0xbd, 0x6f, 0x1e, 0x96, 0x89, 0xe7, 0x34, 0x9a}};
// The GUID-defined section that wraps LZMA-compressed sections.
inline constexpr EFI_GUID kLzmaCustomDecompressGuid = {
    0xee4e5898, 0x3914, 0x4259, {0x9d, 0x6e, 0xdc, 0x7b, 0xd7, 0x94, 0x03, 0xcf}};
// The GUID-defined section that carries a CRC-32 of its data after its header.
inline constexpr EFI_GUID kCrc32GuidedSectionGuid = {
    0xfc1bcdb0, 0x7d31, 0x49aa, {0x93, 0x6a, 0xa4, 0x60, 0x0d, 0x9d, 0xd0, 0x83}};

// ---- Volume header ------------------------------------------------------------------------------

using EFI_FVB_ATTRIBUTES_2 = uint32_t;

inline constexpr uint32_t EFI_FVH_SIGNATURE = 0x4856465F;  // "_FVH"
inline constexpr uint8_t EFI_FVH_REVISION = 0x02;

inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_READ_DISABLED_CAP = 0x00000001;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_READ_ENABLED_CAP = 0x00000002;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_READ_STATUS = 0x00000004;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_WRITE_DISABLED_CAP = 0x00000008;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_WRITE_ENABLED_CAP = 0x00000010;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_WRITE_STATUS = 0x00000020;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_LOCK_CAP = 0x00000040;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_LOCK_STATUS = 0x00000080;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_STICKY_WRITE = 0x00000200;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_MEMORY_MAPPED = 0x00000400;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_ERASE_POLARITY = 0x00000800;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_READ_LOCK_CAP = 0x00001000;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_READ_LOCK_STATUS = 0x00002000;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_WRITE_LOCK_CAP = 0x00004000;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_WRITE_LOCK_STATUS = 0x00008000;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_ALIGNMENT = 0x001F0000;
inline constexpr EFI_FVB_ATTRIBUTES_2 EFI_FVB2_WEAK_ALIGNMENT = 0x80000000;

struct EFI_FV_BLOCK_MAP_ENTRY {
  uint32_t num_blocks;
  uint32_t length;
};
static_assert(sizeof(EFI_FV_BLOCK_MAP_ENTRY) == 8);

// Followed by the block map, which ends with an all-zero entry; `header_length` covers both.
struct EFI_FIRMWARE_VOLUME_HEADER {
  uint8_t zero_vector[16];
  EFI_GUID file_system_guid;
  uint64_t fv_length;
  uint32_t signature;
  EFI_FVB_ATTRIBUTES_2 attributes;
  uint16_t header_length;
  uint16_t checksum;
  uint16_t ext_header_offset;
  uint8_t reserved;
  uint8_t revision;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_HEADER) == 56);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, file_system_guid) == 16);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, fv_length) == 32);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, signature) == 40);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, header_length) == 48);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, checksum) == 50);
static_assert(offsetof(EFI_FIRMWARE_VOLUME_HEADER, revision) == 55);
inline constexpr size_t kFvBlockMapOffset = sizeof(EFI_FIRMWARE_VOLUME_HEADER);

struct EFI_FIRMWARE_VOLUME_EXT_HEADER {
  EFI_GUID fv_name;
  uint32_t ext_header_size;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_EXT_HEADER) == 20);

// ---- Files --------------------------------------------------------------------------------------

using EFI_FV_FILETYPE = uint8_t;
using EFI_FFS_FILE_ATTRIBUTES = uint8_t;
using EFI_FFS_FILE_STATE = uint8_t;

inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_ALL = 0x00;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_RAW = 0x01;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FREEFORM = 0x02;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_SECURITY_CORE = 0x03;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_PEI_CORE = 0x04;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DXE_CORE = 0x05;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_PEIM = 0x06;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DRIVER = 0x07;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_COMBINED_PEIM_DRIVER = 0x08;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_APPLICATION = 0x09;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM = 0x0A;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_COMBINED_MM_DXE = 0x0C;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM_CORE = 0x0D;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM_STANDALONE = 0x0E;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_MM_CORE_STANDALONE = 0x0F;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_OEM_MIN = 0xC0;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_DEBUG_MIN = 0xE0;
inline constexpr EFI_FV_FILETYPE EFI_FV_FILETYPE_FFS_PAD = 0xF0;

inline constexpr EFI_FFS_FILE_ATTRIBUTES FFS_ATTRIB_LARGE_FILE = 0x01;
inline constexpr EFI_FFS_FILE_ATTRIBUTES FFS_ATTRIB_DATA_ALIGNMENT_2 = 0x02;
inline constexpr EFI_FFS_FILE_ATTRIBUTES FFS_ATTRIB_FIXED = 0x04;
inline constexpr EFI_FFS_FILE_ATTRIBUTES FFS_ATTRIB_DATA_ALIGNMENT = 0x38;
inline constexpr EFI_FFS_FILE_ATTRIBUTES FFS_ATTRIB_CHECKSUM = 0x40;

// State bits as written with erase polarity 0; a volume with erase polarity 1 stores them
// inverted, so a valid file there reads 0xF8.
inline constexpr EFI_FFS_FILE_STATE EFI_FILE_HEADER_CONSTRUCTION = 0x01;
inline constexpr EFI_FFS_FILE_STATE EFI_FILE_HEADER_VALID = 0x02;
inline constexpr EFI_FFS_FILE_STATE EFI_FILE_DATA_VALID = 0x04;
inline constexpr EFI_FFS_FILE_STATE EFI_FILE_MARKED_FOR_UPDATE = 0x08;
inline constexpr EFI_FFS_FILE_STATE EFI_FILE_DELETED = 0x10;
inline constexpr EFI_FFS_FILE_STATE EFI_FILE_HEADER_INVALID = 0x20;

// The file checksum of a file without FFS_ATTRIB_CHECKSUM.
inline constexpr uint8_t FFS_FIXED_CHECKSUM = 0xAA;
inline constexpr size_t kFfsFileAlignment = 8;
inline constexpr uint32_t kFfsMaxSmallFileSize = 0x00FFFFFF;

struct EFI_FFS_FILE_HEADER {
  EFI_GUID name;
  uint8_t header_checksum;
  uint8_t file_checksum;
  EFI_FV_FILETYPE type;
  EFI_FFS_FILE_ATTRIBUTES attributes;
  uint8_t size[3];
  EFI_FFS_FILE_STATE state;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER) == 24);
static_assert(offsetof(EFI_FFS_FILE_HEADER, header_checksum) == 16);
static_assert(offsetof(EFI_FFS_FILE_HEADER, type) == 18);
static_assert(offsetof(EFI_FFS_FILE_HEADER, size) == 20);
static_assert(offsetof(EFI_FFS_FILE_HEADER, state) == 23);

// A file with FFS_ATTRIB_LARGE_FILE: size[] is zero and the size follows the header.
struct EFI_FFS_FILE_HEADER2 {
  EFI_FFS_FILE_HEADER header;
  uint64_t extended_size;
};
static_assert(sizeof(EFI_FFS_FILE_HEADER2) == 32);

// ---- Sections -----------------------------------------------------------------------------------

using EFI_SECTION_TYPE = uint8_t;

inline constexpr EFI_SECTION_TYPE EFI_SECTION_ALL = 0x00;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_COMPRESSION = 0x01;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_GUID_DEFINED = 0x02;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_DISPOSABLE = 0x03;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PE32 = 0x10;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PIC = 0x11;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_TE = 0x12;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_DXE_DEPEX = 0x13;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_VERSION = 0x14;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_USER_INTERFACE = 0x15;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_COMPATIBILITY16 = 0x16;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_RAW = 0x19;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_PEI_DEPEX = 0x1B;
inline constexpr EFI_SECTION_TYPE EFI_SECTION_MM_DEPEX = 0x1C;

inline constexpr size_t kSectionAlignment = 4;
// A section whose size[] holds this value carries its real size in extended_size.
inline constexpr uint32_t kSectionExtendedSizeMarker = 0x00FFFFFF;

struct EFI_COMMON_SECTION_HEADER {
  uint8_t size[3];
  EFI_SECTION_TYPE type;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER) == 4);

struct EFI_COMMON_SECTION_HEADER2 {
  uint8_t size[3];
  EFI_SECTION_TYPE type;
  uint32_t extended_size;
};
static_assert(sizeof(EFI_COMMON_SECTION_HEADER2) == 8);

inline constexpr uint8_t EFI_NOT_COMPRESSED = 0x00;
inline constexpr uint8_t EFI_STANDARD_COMPRESSION = 0x01;

#pragma pack(push, 1)
struct EFI_COMPRESSION_SECTION {
  EFI_COMMON_SECTION_HEADER common_header;
  uint32_t uncompressed_length;
  uint8_t compression_type;
};
#pragma pack(pop)
static_assert(sizeof(EFI_COMPRESSION_SECTION) == 9);

inline constexpr uint16_t EFI_GUIDED_SECTION_PROCESSING_REQUIRED = 0x01;
inline constexpr uint16_t EFI_GUIDED_SECTION_AUTH_STATUS_VALID = 0x02;

// `data_offset` counts from the start of the section to its encapsulated data.
struct EFI_GUID_DEFINED_SECTION {
  EFI_COMMON_SECTION_HEADER common_header;
  EFI_GUID section_definition_guid;
  uint16_t data_offset;
  uint16_t attributes;
};
static_assert(sizeof(EFI_GUID_DEFINED_SECTION) == 24);
static_assert(offsetof(EFI_GUID_DEFINED_SECTION, data_offset) == 20);

struct EFI_FREEFORM_SUBTYPE_GUID_SECTION {
  EFI_COMMON_SECTION_HEADER common_header;
  EFI_GUID sub_type_guid;
};
static_assert(sizeof(EFI_FREEFORM_SUBTYPE_GUID_SECTION) == 20);

// Followed by a terminated UTF-16 version string.
struct EFI_VERSION_SECTION {
  EFI_COMMON_SECTION_HEADER common_header;
  uint16_t build_number;
};
static_assert(sizeof(EFI_VERSION_SECTION) == 6);

constexpr uint32_t Le24Field(const uint8_t (&bytes)[3]) {
  return uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16);
}
constexpr void SetLe24Field(uint8_t (&bytes)[3], uint32_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
  bytes[2] = static_cast<uint8_t>(value >> 16);
}

// ---- Firmware Volume 2 protocol -----------------------------------------------------------------

using EFI_FV_ATTRIBUTES = uint64_t;
using EFI_FV_FILE_ATTRIBUTES = uint32_t;
using EFI_FV_WRITE_POLICY = uint32_t;

inline constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_ALIGNMENT = 0x0000001F;
inline constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_FIXED = 0x00000100;
inline constexpr EFI_FV_FILE_ATTRIBUTES EFI_FV_FILE_ATTRIB_MEMORY_MAPPED = 0x00000200;

inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_READ_DISABLE_CAP = 0x0000000000000001;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_READ_ENABLE_CAP = 0x0000000000000002;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_READ_STATUS = 0x0000000000000004;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_WRITE_DISABLE_CAP = 0x0000000000000008;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_WRITE_ENABLE_CAP = 0x0000000000000010;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_WRITE_STATUS = 0x0000000000000020;
inline constexpr EFI_FV_ATTRIBUTES EFI_FV2_MEMORY_MAPPED = 0x0000000000000400;

inline constexpr EFI_FV_WRITE_POLICY EFI_FV_UNRELIABLE_WRITE = 0x00000000;
inline constexpr EFI_FV_WRITE_POLICY EFI_FV_RELIABLE_WRITE = 0x00000001;

struct EFI_FV_WRITE_FILE_DATA {
  EFI_GUID* name_guid;
  EFI_FV_FILETYPE type;
  EFI_FV_FILE_ATTRIBUTES file_attributes;
  void* buffer;
  uint32_t buffer_size;
};
static_assert(sizeof(EFI_FV_WRITE_FILE_DATA) == 32);

struct EFI_FIRMWARE_VOLUME2_PROTOCOL;

using EFI_FV_GET_ATTRIBUTES = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                                  EFI_FV_ATTRIBUTES* fv_attributes);
using EFI_FV_SET_ATTRIBUTES = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                                  EFI_FV_ATTRIBUTES* fv_attributes);
// With *buffer null on entry, the volume allocates the buffer from pool; the caller frees it.
using EFI_FV_READ_FILE = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                             const EFI_GUID* name_guid, void** buffer,
                                             UINTN* buffer_size, EFI_FV_FILETYPE* found_type,
                                             EFI_FV_FILE_ATTRIBUTES* file_attributes,
                                             uint32_t* authentication_status);
using EFI_FV_READ_SECTION = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                                const EFI_GUID* name_guid,
                                                EFI_SECTION_TYPE section_type,
                                                UINTN section_instance, void** buffer,
                                                UINTN* buffer_size,
                                                uint32_t* authentication_status);
using EFI_FV_WRITE_FILE = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                              uint32_t number_of_files,
                                              EFI_FV_WRITE_POLICY write_policy,
                                              EFI_FV_WRITE_FILE_DATA* file_data);
using EFI_FV_GET_NEXT_FILE = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                                 void* key, EFI_FV_FILETYPE* file_type,
                                                 EFI_GUID* name_guid,
                                                 EFI_FV_FILE_ATTRIBUTES* attributes, UINTN* size);
using EFI_FV_GET_INFO = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                            const EFI_GUID* information_type, UINTN* buffer_size,
                                            void* buffer);
using EFI_FV_SET_INFO = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self,
                                            const EFI_GUID* information_type, UINTN buffer_size,
                                            const void* buffer);

struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
  EFI_FV_GET_ATTRIBUTES get_volume_attributes;
  EFI_FV_SET_ATTRIBUTES set_volume_attributes;
  EFI_FV_READ_FILE read_file;
  EFI_FV_READ_SECTION read_section;
  EFI_FV_WRITE_FILE write_file;
  EFI_FV_GET_NEXT_FILE get_next_file;
  uint32_t key_size;
  EFI_HANDLE parent_handle;
  EFI_FV_GET_INFO get_info;
  EFI_FV_SET_INFO set_info;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME2_PROTOCOL) == 80);
static_assert(offsetof(EFI_FIRMWARE_VOLUME2_PROTOCOL, key_size) == 48);
static_assert(offsetof(EFI_FIRMWARE_VOLUME2_PROTOCOL, get_info) == 64);

// ---- Firmware Volume Block 2 protocol -----------------------------------------------------------

// Ends the LBA ranges given to EraseBlocks.
inline constexpr EFI_LBA EFI_LBA_LIST_TERMINATOR = 0xFFFFFFFFFFFFFFFF;

struct EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL;

using EFI_FVB_GET_ATTRIBUTES = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self,
                                                   EFI_FVB_ATTRIBUTES_2* attributes);
using EFI_FVB_SET_ATTRIBUTES = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self,
                                                   EFI_FVB_ATTRIBUTES_2* attributes);
using EFI_FVB_GET_PHYSICAL_ADDRESS = EFI_STATUS(EFIAPI*)(
    const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self, EFI_PHYSICAL_ADDRESS* address);
using EFI_FVB_GET_BLOCK_SIZE = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self,
                                                   EFI_LBA lba, UINTN* block_size,
                                                   UINTN* number_of_blocks);
using EFI_FVB_READ = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self,
                                         EFI_LBA lba, UINTN offset, UINTN* num_bytes,
                                         uint8_t* buffer);
using EFI_FVB_WRITE = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self,
                                          EFI_LBA lba, UINTN offset, UINTN* num_bytes,
                                          uint8_t* buffer);
// Pairs of (EFI_LBA start, UINTN count) ending with EFI_LBA_LIST_TERMINATOR.
using EFI_FVB_ERASE_BLOCKS = EFI_STATUS(EFIAPI*)(const EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL* self,
                                                 ...);

struct EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL {
  EFI_FVB_GET_ATTRIBUTES get_attributes;
  EFI_FVB_SET_ATTRIBUTES set_attributes;
  EFI_FVB_GET_PHYSICAL_ADDRESS get_physical_address;
  EFI_FVB_GET_BLOCK_SIZE get_block_size;
  EFI_FVB_READ read;
  EFI_FVB_WRITE write;
  EFI_FVB_ERASE_BLOCKS erase_blocks;
  EFI_HANDLE parent_handle;
};
static_assert(sizeof(EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL) == 64);
