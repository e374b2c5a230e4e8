// The board's own protocols that the board functions on the hook points call or publish: the
// POST status for other drivers, the password policy, the key and image-start notifications, the
// operating-system boot manager redirect, the legacy-region copy, the storage command interface,
// the TPM information and the hash service. Only the members given here are fixed; what they do
// inside is the board's.
#pragma once

#include <cstddef>

#include "uefi/base.h"

// Published by POST for other drivers.
inline constexpr EFI_GUID kPostStatusProtocolGuid = {
    0x42544f90, 0xb0c2, 0x42f2, {0x88, 0x4d, 0x27, 0x69, 0xae, 0x65, 0x99, 0xc5}};
struct POST_STATUS_PROTOCOL {
  // The setup request and the boot flow after a key poll; EFI_NOT_READY when both are 0.
  EFI_STATUS(EFIAPI* query_setup_request)(uint8_t* enter_setup, uint32_t* boot_flow);
  EFI_STATUS(EFIAPI* stop_post_key_timer)();
  EFI_STATUS(EFIAPI* freeze_hdd_security_devices)();
};
static_assert(sizeof(POST_STATUS_PROTOCOL) == 24);

// A record of the platform's password policy.
inline constexpr EFI_GUID kPasswordCheckPolicyProtocolGuid = {
    0x0302cb4f, 0xaf05, 0x4a16, {0x99, 0xa9, 0x31, 0xad, 0xcf, 0x87, 0x08, 0x90}};
struct PASSWORD_CHECK_POLICY_PROTOCOL {
  uint8_t check_disabled;  // 0: the boot password is always checked
  uint8_t reserved[68];
  uint8_t check_forced;  // 1: the boot password is always checked
};
static_assert(offsetof(PASSWORD_CHECK_POLICY_PROTOCOL, check_forced) == 69);

inline constexpr EFI_GUID kPostKeyNotifyProtocolGuid = {
    0xc7d5f90c, 0x142d, 0x4378, {0x9c, 0xea, 0x50, 0x99, 0x9c, 0x88, 0x39, 0x13}};
struct POST_KEY_NOTIFY_PROTOCOL {
  void* reserved;
  EFI_STATUS(EFIAPI* key_check)(POST_KEY_NOTIFY_PROTOCOL* self, UINTN argument);
};
static_assert(offsetof(POST_KEY_NOTIFY_PROTOCOL, key_check) == 8);

inline constexpr EFI_GUID kImageStartNotifyProtocolGuid = {
    0xa33319b5, 0x8ee1, 0x45e0, {0x8c, 0x9f, 0x80, 0x9f, 0x5b, 0x09, 0x02, 0xcc}};
struct IMAGE_START_NOTIFY_PROTOCOL {
  EFI_STATUS(EFIAPI* before_start)();
  EFI_STATUS(EFIAPI* after_start)();
};
static_assert(sizeof(IMAGE_START_NOTIFY_PROTOCOL) == 16);

inline constexpr EFI_GUID kBootManagerRedirectProtocolGuid = {
    0x473a2909, 0xed0e, 0x4a61, {0x87, 0x92, 0xdc, 0x33, 0x83, 0xc8, 0xc0, 0x1a}};
inline constexpr size_t kBootManagerNameChars = 100;
// Where the operating system's boot manager lies: a directory under EFI\ on a fixed disk.
struct BOOT_MANAGER_RECORD {
  uint8_t enabled;  // 1: look for the boot manager
  uint8_t reserved;
  CHAR16 directory[kBootManagerNameChars];
};
static_assert(sizeof(BOOT_MANAGER_RECORD) == 202);
static_assert(offsetof(BOOT_MANAGER_RECORD, directory) == 2);
struct BOOT_MANAGER_REDIRECT_PROTOCOL {
  void* reserved;
  EFI_STATUS(EFIAPI* setup_entry_check)();
  uint8_t(EFIAPI* should_redirect)();  // non-zero: go on
  EFI_STATUS(EFIAPI* get_record)(BOOT_MANAGER_RECORD* record);
};
static_assert(offsetof(BOOT_MANAGER_REDIRECT_PROTOCOL, get_record) == 24);

// Copies data into the legacy region E0000-FFFFF.
inline constexpr EFI_GUID kLegacyRegionCopyProtocolGuid = {
    0x01fa319e, 0xc36c, 0x4f19, {0x9d, 0x9d, 0xd0, 0x29, 0x0d, 0xbe, 0xe9, 0x28}};
struct LEGACY_REGION_PLACE {
  uint64_t address;
  uint64_t length;
};
static_assert(sizeof(LEGACY_REGION_PLACE) == 16);
struct LEGACY_REGION_COPY_PROTOCOL {
  void* reserved;
  EFI_STATUS(EFIAPI* copy)
  (const void* source, UINTN alignment, UINTN size, LEGACY_REGION_PLACE* place);
};
static_assert(offsetof(LEGACY_REGION_COPY_PROTOCOL, copy) == 8);

// The storage driver's command interface: its drives, and a command member that sends an ATA
// command block to one of them.
inline constexpr EFI_GUID kStorageCommandProtocolGuid = {
    0xb2fa4764, 0x3b6e, 0x43d3, {0x91, 0xdf, 0x87, 0xd1, 0x5a, 0x3e, 0x56, 0x68}};
struct STORAGE_LIST_LINK {
  STORAGE_LIST_LINK* forward;
  STORAGE_LIST_LINK* back;
};
inline constexpr size_t kStorageIdentifyOffset = 35;
inline constexpr size_t kStorageIdentifyWords = 256;
inline constexpr size_t kStorageDriveLinkOffset = 920;
// A drive record of the storage driver: its IDENTIFY DEVICE data and its link in the drive list.
struct STORAGE_DRIVE_RECORD {
  uint8_t reserved0[kStorageIdentifyOffset];
  uint16_t identify[kStorageIdentifyWords];  // unaligned in the record
  uint8_t reserved1[kStorageDriveLinkOffset - kStorageIdentifyOffset - 2 * kStorageIdentifyWords];
  STORAGE_LIST_LINK link;
} __attribute__((packed));
static_assert(offsetof(STORAGE_DRIVE_RECORD, identify) == kStorageIdentifyOffset);
static_assert(offsetof(STORAGE_DRIVE_RECORD, link) == kStorageDriveLinkOffset);

inline constexpr size_t kAtaCommandBlockSize = 49;
inline constexpr size_t kAtaFeatureOffset = 12;
inline constexpr size_t kAtaCountOffset = 14;
inline constexpr size_t kAtaCommandOffset = 23;
struct STORAGE_COMMAND_PROTOCOL;
using STORAGE_SEND_COMMAND = EFI_STATUS(EFIAPI*)(STORAGE_DRIVE_RECORD* drive,
                                                 uint8_t* command_block);
struct STORAGE_COMMAND_PROTOCOL {
  uint8_t reserved0[88];
  STORAGE_LIST_LINK drives;  // list head; each link is the `link` of a drive record
  uint8_t reserved1[176 - 88 - sizeof(STORAGE_LIST_LINK)];
  STORAGE_SEND_COMMAND send_command;
};
static_assert(offsetof(STORAGE_COMMAND_PROTOCOL, drives) == 88);
static_assert(offsetof(STORAGE_COMMAND_PROTOCOL, send_command) == 176);

// The TPM's state as the platform's TCG driver reports it.
inline constexpr EFI_GUID kTcgPlatformInfoProtocolGuid = {
    0xbb6cbeff, 0xe072, 0x40d2, {0xa6, 0xeb, 0xba, 0xb7, 0x5b, 0xde, 0x87, 0xe7}};
inline constexpr size_t kTcgPlatformInfoBytes = 28;
struct TCG_PLATFORM_INFO_PROTOCOL {
  uint8_t bytes[24];
  uint32_t flags;
};
static_assert(sizeof(TCG_PLATFORM_INFO_PROTOCOL) == kTcgPlatformInfoBytes);
static_assert(offsetof(TCG_PLATFORM_INFO_PROTOCOL, flags) == 24);

inline constexpr EFI_GUID kHashServiceProtocolGuid = {
    0x5f87ba17, 0x957d, 0x433d, {0x9e, 0x15, 0xc0, 0xe7, 0xc8, 0x79, 0x88, 0x99}};
inline constexpr EFI_GUID kHashAlgorithmSha256Guid = {
    0x51aa59de, 0xfdf2, 0x4ea3, {0xbc, 0x63, 0x87, 0x5f, 0xb7, 0x84, 0x2e, 0xe9}};
inline constexpr size_t kSha256DigestSize = 32;
struct HASH_SERVICE_PROTOCOL;
using HASH_SERVICE_HASH = EFI_STATUS(EFIAPI*)(HASH_SERVICE_PROTOCOL* self,
                                              const EFI_GUID* algorithm, UINTN count,
                                              const uint8_t* const* data, const UINTN* lengths,
                                              uint8_t* digest);
struct HASH_SERVICE_PROTOCOL {
  void* reserved[2];
  HASH_SERVICE_HASH hash;
};
static_assert(offsetof(HASH_SERVICE_PROTOCOL, hash) == 16);
