// The storage driver's drive-security protocol, one instance per drive with a password feature,
// as this firmware's board provides it: the drive's security status, its password calls and
// its password flags.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kHddSecurityProtocolGuid = {
    0xf4f63529, 0x281e, 0x4040, {0xa3, 0x13, 0xc1, 0xd6, 0x76, 0x63, 0x84, 0xbe}};

// Installed by the storage driver on each drive handle it announces; its arrival starts a check.
inline constexpr EFI_GUID HDD_SECURITY_NOTIFY_PROTOCOL = {
    0xad77ae29, 0x4c20, 0x4fdd, {0x85, 0x04, 0x81, 0x76, 0x61, 0x9b, 0x67, 0x6a}};

// Bits of the drive's security status.
inline constexpr uint16_t kHddSecuritySupported = 0x01;
inline constexpr uint16_t kHddSecurityEnabled = 0x02;
inline constexpr uint16_t kHddSecurityLocked = 0x04;
inline constexpr uint16_t kHddSecurityFrozen = 0x08;
inline constexpr uint16_t kHddSecurityTriesExpired = 0x10;
// Bits of the password flags that setup reads.
inline constexpr uint32_t kHddPasswordFlagUser = 1u << 16;
inline constexpr uint32_t kHddPasswordFlagMaster = 1u << 17;

struct HDD_SECURITY_PROTOCOL {
  EFI_STATUS(EFIAPI* get_status)(HDD_SECURITY_PROTOCOL* self, uint16_t* status);
  EFI_STATUS(EFIAPI* set_password)
  (HDD_SECURITY_PROTOCOL* self, uint16_t type, const uint8_t* password, UINTN reserved);
  EFI_STATUS(EFIAPI* unlock)(HDD_SECURITY_PROTOCOL* self, uint16_t type, const uint8_t* password);
  EFI_STATUS(EFIAPI* disable_password)
  (HDD_SECURITY_PROTOCOL* self, uint16_t type, const uint8_t* password);
  EFI_STATUS(EFIAPI* freeze)(HDD_SECURITY_PROTOCOL* self);
  void* reserved;
  EFI_STATUS(EFIAPI* get_password_flags)(HDD_SECURITY_PROTOCOL* self, uint32_t* flags);
  void* device_record;
  uint32_t bus_type;
  uint32_t reserved1;
  UINTN* device_count;  // written by setup: where its drive count lives
  void** devices;       // written by setup: where its drive records live
};
static_assert(offsetof(HDD_SECURITY_PROTOCOL, set_password) == 0x08);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, freeze) == 0x20);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, get_password_flags) == 0x30);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, device_record) == 0x38);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, bus_type) == 0x40);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, device_count) == 0x48);
static_assert(offsetof(HDD_SECURITY_PROTOCOL, devices) == 0x50);
static_assert(sizeof(HDD_SECURITY_PROTOCOL) == 0x58);
