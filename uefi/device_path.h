// Device paths: the generic node header, the node types and subtypes the driver builds or reads,
// the fixed layouts of those nodes, and the protocol that turns a path into text. Nodes are
// byte-aligned in a path, so their layouts are packed; a path is read through the ByteReader.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr EFI_GUID kDevicePathProtocolGuid = {
    0x09576e91, 0x6d3f, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
inline constexpr EFI_GUID kDevicePathToTextProtocolGuid = {
    0x8b843e20, 0x8132, 0x4852, {0x90, 0xcc, 0x55, 0x1a, 0x4e, 0x4a, 0x7f, 0x1c}};

// Node types.
inline constexpr uint8_t HARDWARE_DEVICE_PATH = 0x01;
inline constexpr uint8_t ACPI_DEVICE_PATH = 0x02;
inline constexpr uint8_t MESSAGING_DEVICE_PATH = 0x03;
inline constexpr uint8_t MEDIA_DEVICE_PATH = 0x04;
inline constexpr uint8_t BBS_DEVICE_PATH = 0x05;
inline constexpr uint8_t END_DEVICE_PATH_TYPE = 0x7F;

// Hardware subtypes.
inline constexpr uint8_t HW_PCI_DP = 0x01;
inline constexpr uint8_t HW_PCCARD_DP = 0x02;
inline constexpr uint8_t HW_MEMMAP_DP = 0x03;
inline constexpr uint8_t HW_VENDOR_DP = 0x04;
inline constexpr uint8_t HW_CONTROLLER_DP = 0x05;

// ACPI subtypes.
inline constexpr uint8_t ACPI_DP = 0x01;
inline constexpr uint8_t ACPI_EXTENDED_DP = 0x02;
inline constexpr uint8_t ACPI_ADR_DP = 0x03;

// Messaging subtypes.
inline constexpr uint8_t MSG_ATAPI_DP = 0x01;
inline constexpr uint8_t MSG_SCSI_DP = 0x02;
inline constexpr uint8_t MSG_USB_DP = 0x05;
inline constexpr uint8_t MSG_VENDOR_DP = 0x0A;
inline constexpr uint8_t MSG_MAC_ADDR_DP = 0x0B;
inline constexpr uint8_t MSG_IPV4_DP = 0x0C;
inline constexpr uint8_t MSG_IPV6_DP = 0x0D;
inline constexpr uint8_t MSG_UART_DP = 0x0E;
inline constexpr uint8_t MSG_USB_CLASS_DP = 0x0F;
inline constexpr uint8_t MSG_USB_WWID_DP = 0x10;
inline constexpr uint8_t MSG_DEVICE_LOGICAL_UNIT_DP = 0x11;
inline constexpr uint8_t MSG_SATA_DP = 0x12;
inline constexpr uint8_t MSG_ISCSI_DP = 0x13;
inline constexpr uint8_t MSG_VLAN_DP = 0x14;
inline constexpr uint8_t MSG_NVME_NAMESPACE_DP = 0x17;
inline constexpr uint8_t MSG_URI_DP = 0x18;
inline constexpr uint8_t MSG_SD_DP = 0x1A;
inline constexpr uint8_t MSG_EMMC_DP = 0x1D;

// Media subtypes.
inline constexpr uint8_t MEDIA_HARDDRIVE_DP = 0x01;
inline constexpr uint8_t MEDIA_CDROM_DP = 0x02;
inline constexpr uint8_t MEDIA_VENDOR_DP = 0x03;
inline constexpr uint8_t MEDIA_FILEPATH_DP = 0x04;
inline constexpr uint8_t MEDIA_PROTOCOL_DP = 0x05;
inline constexpr uint8_t MEDIA_PIWG_FW_FILE_DP = 0x06;
inline constexpr uint8_t MEDIA_PIWG_FW_VOL_DP = 0x07;
inline constexpr uint8_t MEDIA_RELATIVE_OFFSET_RANGE_DP = 0x08;
inline constexpr uint8_t MEDIA_RAM_DISK_DP = 0x09;

// BBS subtype.
inline constexpr uint8_t BBS_BBS_DP = 0x01;

// End subtypes.
inline constexpr uint8_t END_INSTANCE_DEVICE_PATH_SUBTYPE = 0x01;
inline constexpr uint8_t END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF;

// An ACPI _HID as a device path stores it: the compressed EISA vendor in the low word.
constexpr uint32_t EisaPnpId(uint16_t product) { return (uint32_t{product} << 16) | 0x41D0; }

#pragma pack(push, 1)

struct EFI_DEVICE_PATH_PROTOCOL {
  uint8_t type;
  uint8_t sub_type;
  uint8_t length[2];
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

constexpr uint16_t DevicePathNodeLength(const EFI_DEVICE_PATH_PROTOCOL& node) {
  return static_cast<uint16_t>(node.length[0] | (node.length[1] << 8));
}
constexpr void SetDevicePathNodeLength(EFI_DEVICE_PATH_PROTOCOL& node, uint16_t length) {
  node.length[0] = static_cast<uint8_t>(length);
  node.length[1] = static_cast<uint8_t>(length >> 8);
}

struct PCI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint8_t function;
  uint8_t device;
};
static_assert(sizeof(PCI_DEVICE_PATH) == 6);

struct MEMMAP_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t memory_type;
  EFI_PHYSICAL_ADDRESS starting_address;
  EFI_PHYSICAL_ADDRESS ending_address;
};
static_assert(sizeof(MEMMAP_DEVICE_PATH) == 24);

struct VENDOR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  EFI_GUID guid;
};
static_assert(sizeof(VENDOR_DEVICE_PATH) == 20);

struct CONTROLLER_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t controller_number;
};
static_assert(sizeof(CONTROLLER_DEVICE_PATH) == 8);

struct ACPI_HID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t hid;
  uint32_t uid;
};
static_assert(sizeof(ACPI_HID_DEVICE_PATH) == 12);

struct ACPI_EXTENDED_HID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t hid;
  uint32_t uid;
  uint32_t cid;
  // Followed by the _HIDSTR, _UIDSTR and _CIDSTR ASCII strings.
};
static_assert(sizeof(ACPI_EXTENDED_HID_DEVICE_PATH) == 16);

struct ACPI_ADR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t adr;
};
static_assert(sizeof(ACPI_ADR_DEVICE_PATH) == 8);

struct ATAPI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint8_t primary_secondary;
  uint8_t slave_master;
  uint16_t lun;
};
static_assert(sizeof(ATAPI_DEVICE_PATH) == 8);

struct SCSI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint16_t pun;
  uint16_t lun;
};
static_assert(sizeof(SCSI_DEVICE_PATH) == 8);

struct USB_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint8_t parent_port_number;
  uint8_t interface_number;
};
static_assert(sizeof(USB_DEVICE_PATH) == 6);

struct USB_CLASS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint16_t vendor_id;
  uint16_t product_id;
  uint8_t device_class;
  uint8_t device_subclass;
  uint8_t device_protocol;
};
static_assert(sizeof(USB_CLASS_DEVICE_PATH) == 11);

struct SATA_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint16_t hba_port_number;
  uint16_t port_multiplier_port_number;
  uint16_t lun;
};
static_assert(sizeof(SATA_DEVICE_PATH) == 10);

struct NVME_NAMESPACE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t namespace_id;
  uint64_t namespace_uuid;
};
static_assert(sizeof(NVME_NAMESPACE_DEVICE_PATH) == 16);

inline constexpr size_t kMacAddressBytes = 32;

struct MAC_ADDR_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint8_t mac_address[kMacAddressBytes];
  uint8_t if_type;
};
static_assert(sizeof(MAC_ADDR_DEVICE_PATH) == 37);

struct IPV4_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint8_t local_ip_address[4];
  uint8_t remote_ip_address[4];
  uint16_t local_port;
  uint16_t remote_port;
  uint16_t protocol;
  BOOLEAN static_ip_address;
  uint8_t gateway_ip_address[4];
  uint8_t subnet_mask[4];
};
static_assert(sizeof(IPV4_DEVICE_PATH) == 27);

struct UART_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t reserved;
  uint64_t baud_rate;
  uint8_t data_bits;
  uint8_t parity;
  uint8_t stop_bits;
};
static_assert(sizeof(UART_DEVICE_PATH) == 19);

inline constexpr uint8_t MBR_TYPE_PCAT = 0x01;
inline constexpr uint8_t MBR_TYPE_EFI_PARTITION_TABLE_HEADER = 0x02;
inline constexpr uint8_t SIGNATURE_TYPE_MBR = 0x01;
inline constexpr uint8_t SIGNATURE_TYPE_GUID = 0x02;

struct HARDDRIVE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t partition_number;
  uint64_t partition_start;
  uint64_t partition_size;
  uint8_t signature[16];
  uint8_t mbr_type;
  uint8_t signature_type;
};
static_assert(sizeof(HARDDRIVE_DEVICE_PATH) == 42);
static_assert(offsetof(HARDDRIVE_DEVICE_PATH, signature) == 24);

struct CDROM_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t boot_entry;
  uint64_t partition_start;
  uint64_t partition_size;
};
static_assert(sizeof(CDROM_DEVICE_PATH) == 24);

// Followed by the path name, a terminated UTF-16 string.
struct FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
};
inline constexpr size_t kFilePathNameOffset = sizeof(FILEPATH_DEVICE_PATH);

// A file in a firmware volume, named by its FFS GUID.
struct MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  EFI_GUID fv_file_name;
};
static_assert(sizeof(MEDIA_FW_VOL_FILEPATH_DEVICE_PATH) == 20);

struct MEDIA_FW_VOL_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  EFI_GUID fv_name;
};
static_assert(sizeof(MEDIA_FW_VOL_DEVICE_PATH) == 20);

struct MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint32_t reserved;
  uint64_t starting_offset;
  uint64_t ending_offset;
};
static_assert(sizeof(MEDIA_RELATIVE_OFFSET_RANGE_DEVICE_PATH) == 24);

// A legacy boot device. Followed by its description, a terminated ASCII string.
struct BBS_BBS_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL header;
  uint16_t device_type;
  uint16_t status_flag;
};
static_assert(sizeof(BBS_BBS_DEVICE_PATH) == 8);
inline constexpr size_t kBbsDescriptionOffset = sizeof(BBS_BBS_DEVICE_PATH);

inline constexpr uint16_t BBS_TYPE_FLOPPY = 0x01;
inline constexpr uint16_t BBS_TYPE_HARDDRIVE = 0x02;
inline constexpr uint16_t BBS_TYPE_CDROM = 0x03;
inline constexpr uint16_t BBS_TYPE_PCMCIA = 0x04;
inline constexpr uint16_t BBS_TYPE_USB = 0x05;
inline constexpr uint16_t BBS_TYPE_EMBEDDED_NETWORK = 0x06;
inline constexpr uint16_t BBS_TYPE_BEV = 0x80;
inline constexpr uint16_t BBS_TYPE_UNKNOWN = 0xFF;

#pragma pack(pop)

inline constexpr EFI_DEVICE_PATH_PROTOCOL kEndEntireDevicePath = {
    END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {sizeof(EFI_DEVICE_PATH_PROTOCOL), 0}};

// ---- Device path to text ------------------------------------------------------------------------

// Both return a pool string the caller frees, or null.
using EFI_DEVICE_PATH_TO_TEXT_NODE = CHAR16*(EFIAPI*)(const EFI_DEVICE_PATH_PROTOCOL* device_node,
                                                      BOOLEAN display_only,
                                                      BOOLEAN allow_shortcuts);
using EFI_DEVICE_PATH_TO_TEXT_PATH = CHAR16*(EFIAPI*)(const EFI_DEVICE_PATH_PROTOCOL* device_path,
                                                      BOOLEAN display_only,
                                                      BOOLEAN allow_shortcuts);

struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
  EFI_DEVICE_PATH_TO_TEXT_NODE convert_device_node_to_text;
  EFI_DEVICE_PATH_TO_TEXT_PATH convert_device_path_to_text;
};
static_assert(sizeof(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL) == 16);
