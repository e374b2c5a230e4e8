// The status-code runtime protocol and the values of a status code: its type and severity, and
// the class, subclass and operation of its value, with the data records a report can carry.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kStatusCodeRuntimeProtocolGuid = {
    0xd2b2b828, 0x0826, 0x48a7, {0xb3, 0xdf, 0x98, 0x3c, 0x00, 0x60, 0x24, 0xf0}};
inline constexpr EFI_GUID kStatusCodeDataTypeStringGuid = {
    0x92d11080, 0x496f, 0x4d95, {0xbe, 0x7e, 0x03, 0x74, 0x88, 0x38, 0x2b, 0x0a}};
inline constexpr EFI_GUID kStatusCodeDataTypeDebugGuid = {
    0x9a4e9246, 0xd553, 0x11d5, {0x87, 0x99, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

using EFI_STATUS_CODE_TYPE = uint32_t;
using EFI_STATUS_CODE_VALUE = uint32_t;

// Type: the kind in the low byte, the severity in the high byte.
inline constexpr EFI_STATUS_CODE_TYPE EFI_STATUS_CODE_TYPE_MASK = 0x000000FF;
inline constexpr EFI_STATUS_CODE_TYPE EFI_STATUS_CODE_SEVERITY_MASK = 0xFF000000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_PROGRESS_CODE = 0x00000001;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_CODE = 0x00000002;
inline constexpr EFI_STATUS_CODE_TYPE EFI_DEBUG_CODE = 0x00000003;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MINOR = 0x40000000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_MAJOR = 0x80000000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_UNRECOVERED = 0x90000000;
inline constexpr EFI_STATUS_CODE_TYPE EFI_ERROR_UNCONTAINED = 0xA0000000;

// Value: class, subclass and operation.
inline constexpr EFI_STATUS_CODE_VALUE EFI_STATUS_CODE_CLASS_MASK = 0xFF000000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_STATUS_CODE_SUBCLASS_MASK = 0x00FF0000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_STATUS_CODE_OPERATION_MASK = 0x0000FFFF;

inline constexpr EFI_STATUS_CODE_VALUE EFI_COMPUTING_UNIT = 0x00000000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_PERIPHERAL = 0x01000000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_IO_BUS = 0x02000000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE = 0x03000000;

inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_UNSPECIFIED = EFI_SOFTWARE | 0x00000000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_DXE_CORE = EFI_SOFTWARE | 0x00040000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_DXE_BS_DRIVER = EFI_SOFTWARE | 0x00050000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_EFI_APPLICATION = EFI_SOFTWARE | 0x00080000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SOFTWARE_EFI_OS_LOADER = EFI_SOFTWARE | 0x00090000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_PERIPHERAL_KEYBOARD = EFI_PERIPHERAL | 0x00060000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_PERIPHERAL_LOCAL_CONSOLE = EFI_PERIPHERAL | 0x00080000;

// Operations common to every software subclass.
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INIT = 0x00000000;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_LOAD = 0x00000001;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INIT_BEGIN = 0x00000002;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INIT_END = 0x00000003;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_AUTHENTICATE_BEGIN = 0x00000004;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_AUTHENTICATE_END = 0x00000005;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_INPUT_WAIT = 0x00000006;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_PC_USER_SETUP = 0x00000007;
// Operations of the boot-service driver subclass.
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_DXE_BS_PC_READY_TO_BOOT_EVENT = 0x00000011;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_DXE_BS_PC_LEGACY_BOOT_EVENT = 0x00000012;
inline constexpr EFI_STATUS_CODE_VALUE EFI_SW_DXE_BS_PC_EXIT_BOOT_SERVICES_EVENT = 0x00000013;

struct EFI_STATUS_CODE_DATA {
  uint16_t header_size;
  uint16_t size;  // Of the data after this header.
  EFI_GUID type;
};
static_assert(sizeof(EFI_STATUS_CODE_DATA) == 20);

enum EFI_STRING_TYPE : uint32_t {
  EfiStringAscii,
  EfiStringUnicode,
  EfiStringToken,
};

struct EFI_STATUS_CODE_STRING_DATA {
  EFI_STATUS_CODE_DATA data_header;
  EFI_STRING_TYPE string_type;
  union {
    const CHAR8* ascii;
    const CHAR16* unicode;
  } string;
};
static_assert(sizeof(EFI_STATUS_CODE_STRING_DATA) == 32);
static_assert(offsetof(EFI_STATUS_CODE_STRING_DATA, string) == 24);

using EFI_REPORT_STATUS_CODE = EFI_STATUS(EFIAPI*)(EFI_STATUS_CODE_TYPE type,
                                                   EFI_STATUS_CODE_VALUE value, uint32_t instance,
                                                   const EFI_GUID* caller_id,
                                                   const EFI_STATUS_CODE_DATA* data);

struct EFI_STATUS_CODE_RUNTIME_PROTOCOL {
  EFI_REPORT_STATUS_CODE report_status_code;
};
static_assert(sizeof(EFI_STATUS_CODE_RUNTIME_PROTOCOL) == 8);
