// The driver-health protocol of the UEFI standard: a driver reports the state of the
// controllers it manages, repairs them on request and may name a form that configures them.
#pragma once

#include "uefi/hii_package.h"

inline constexpr EFI_GUID kDriverHealthProtocolGuid = {
    0x2a534210, 0x9280, 0x41d8, {0xae, 0x79, 0xca, 0xda, 0x01, 0xa2, 0xb1, 0x27}};

enum EFI_DRIVER_HEALTH_STATUS : uint32_t {
  EfiDriverHealthStatusHealthy = 0,
  EfiDriverHealthStatusRepairRequired = 1,
  EfiDriverHealthStatusConfigurationRequired = 2,
  EfiDriverHealthStatusFailed = 3,
  EfiDriverHealthStatusReconnectRequired = 4,
  EfiDriverHealthStatusRebootRequired = 5,
};

// One message of a health report; a list ends with a null HII handle.
struct EFI_DRIVER_HEALTH_HII_MESSAGE {
  EFI_HII_HANDLE hii_handle;
  EFI_STRING_ID string_id;
  uint64_t message_code;
};
static_assert(sizeof(EFI_DRIVER_HEALTH_HII_MESSAGE) == 24);
static_assert(offsetof(EFI_DRIVER_HEALTH_HII_MESSAGE, message_code) == 16);

struct EFI_DRIVER_HEALTH_PROTOCOL;
using EFI_DRIVER_HEALTH_REPAIR_NOTIFY = EFI_STATUS(EFIAPI*)(UINTN value, UINTN limit);
using EFI_DRIVER_HEALTH_GET_HEALTH_STATUS =
    EFI_STATUS(EFIAPI*)(EFI_DRIVER_HEALTH_PROTOCOL* self, EFI_HANDLE controller, EFI_HANDLE child,
                        EFI_DRIVER_HEALTH_STATUS* status, EFI_DRIVER_HEALTH_HII_MESSAGE** messages,
                        EFI_HII_HANDLE* form_hii_handle);
using EFI_DRIVER_HEALTH_REPAIR = EFI_STATUS(EFIAPI*)(EFI_DRIVER_HEALTH_PROTOCOL* self,
                                                     EFI_HANDLE controller, EFI_HANDLE child,
                                                     EFI_DRIVER_HEALTH_REPAIR_NOTIFY notify);

struct EFI_DRIVER_HEALTH_PROTOCOL {
  EFI_DRIVER_HEALTH_GET_HEALTH_STATUS get_health_status;
  EFI_DRIVER_HEALTH_REPAIR repair;
};
static_assert(sizeof(EFI_DRIVER_HEALTH_PROTOCOL) == 16);
