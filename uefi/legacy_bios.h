// The compatibility module's Legacy BIOS protocol, as far as the boot manager calls it: the BBS
// table with its HDD_INFO array, and the legacy boot of a BBS device path.
#pragma once

#include <cstddef>

#include "uefi/device_path.h"

inline constexpr EFI_GUID kLegacyBiosProtocolGuid = {
    0xdb9a1e3d, 0x45cb, 0x4abb, {0x85, 0x3b, 0xe5, 0x38, 0x7f, 0xdb, 0x2e, 0x2d}};

// BootPriority values besides the boot order itself.
inline constexpr uint16_t kBbsDoNotBoot = 0xFFFC;
inline constexpr uint16_t kBbsLowestPriority = 0xFFFD;
inline constexpr uint16_t kBbsUnprioritized = 0xFFFE;
inline constexpr uint16_t kBbsIgnoreEntry = 0xFFFF;

// One entry of the BBS table, 69 bytes packed.
struct BBS_TABLE {
  uint16_t boot_priority;
  uint32_t bus;
  uint32_t device;
  uint32_t function;
  uint8_t class_code;
  uint8_t sub_class;
  uint16_t manufacturer_string_offset;
  uint16_t manufacturer_string_segment;
  uint16_t device_type;
  uint16_t status_flags;
  uint16_t boot_handler_offset;
  uint16_t boot_handler_segment;
  uint16_t desc_string_offset;
  uint16_t desc_string_segment;
  uint32_t init_per_reserved;
  uint32_t additional_irq13_handler;
  uint32_t additional_irq18_handler;
  uint32_t additional_irq19_handler;
  uint32_t additional_irq40_handler;
  uint8_t assigned_drive_number;
  uint32_t additional_irq41_handler;
  uint32_t additional_irq46_handler;
  uint32_t ibv1;  // with ibv2: the UEFI handle of the device
  uint32_t ibv2;
} __attribute__((packed));
static_assert(sizeof(BBS_TABLE) == 69);
static_assert(offsetof(BBS_TABLE, device_type) == 20);
static_assert(offsetof(BBS_TABLE, desc_string_offset) == 28);
static_assert(offsetof(BBS_TABLE, assigned_drive_number) == 52);
static_assert(offsetof(BBS_TABLE, ibv1) == 61);

inline constexpr size_t kIdentifyDataBytes = 512;
// One IDE channel of the compatibility module: the IDENTIFY data of its two drives.
struct HDD_INFO {
  uint16_t status;
  uint32_t bus;
  uint32_t device;
  uint32_t function;
  uint16_t command_base_address;
  uint16_t control_base_address;
  uint16_t bus_master_address;
  uint8_t hdd_irq;
  uint8_t identify_master[kIdentifyDataBytes];
  uint8_t identify_slave[kIdentifyDataBytes];
} __attribute__((packed));
static_assert(sizeof(HDD_INFO) == 1045);
static_assert(offsetof(HDD_INFO, identify_master) == 21);
static_assert(offsetof(HDD_INFO, identify_slave) == 533);

struct EFI_LEGACY_BIOS_PROTOCOL;
using EFI_LEGACY_BIOS_BOOT = EFI_STATUS(EFIAPI*)(EFI_LEGACY_BIOS_PROTOCOL* self,
                                                 BBS_BBS_DEVICE_PATH* boot_option,
                                                 uint32_t load_options_size, void* load_options);
using EFI_LEGACY_BIOS_GET_BBS_INFO = EFI_STATUS(EFIAPI*)(EFI_LEGACY_BIOS_PROTOCOL* self,
                                                         uint16_t* hdd_count, HDD_INFO** hdd_info,
                                                         uint16_t* bbs_count,
                                                         BBS_TABLE** bbs_table);

struct EFI_LEGACY_BIOS_PROTOCOL {
  void* int86;
  void* far_call86;
  void* check_pci_rom;
  void* install_pci_rom;
  EFI_LEGACY_BIOS_BOOT legacy_boot;
  void* update_keyboard_led_status;
  EFI_LEGACY_BIOS_GET_BBS_INFO get_bbs_info;
  void* shadow_all_legacy_oproms;
  void* prepare_to_boot_efi;
  void* get_legacy_region;
  void* copy_legacy_region;
  void* boot_unconventional_device;
};
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, legacy_boot) == 32);
static_assert(offsetof(EFI_LEGACY_BIOS_PROTOCOL, get_bbs_info) == 48);
