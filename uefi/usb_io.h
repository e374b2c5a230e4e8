// The USB I/O protocol on every USB device and interface: the boot code reads its device
// descriptor and its serial-number string to find the disk that a short-form USB path names.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kUsbIoProtocolGuid = {
    0x2b2f68d6, 0x0cd2, 0x44cf, {0x8e, 0x8b, 0xbb, 0xa2, 0x0b, 0x1b, 0x5b, 0x75}};

#pragma pack(push, 1)
struct EFI_USB_DEVICE_DESCRIPTOR {
  uint8_t length;
  uint8_t descriptor_type;
  uint16_t bcd_usb;
  uint8_t device_class;
  uint8_t device_subclass;
  uint8_t device_protocol;
  uint8_t max_packet_size0;
  uint16_t id_vendor;
  uint16_t id_product;
  uint16_t bcd_device;
  uint8_t str_manufacturer;
  uint8_t str_product;
  uint8_t str_serial_number;
  uint8_t num_configurations;
};
#pragma pack(pop)
static_assert(sizeof(EFI_USB_DEVICE_DESCRIPTOR) == 18);

struct EFI_USB_IO_PROTOCOL;
using EFI_USB_IO_GET_DEVICE_DESCRIPTOR = EFI_STATUS(EFIAPI*)(EFI_USB_IO_PROTOCOL* self,
                                                             EFI_USB_DEVICE_DESCRIPTOR* descriptor);
// The string is a pool buffer the caller frees.
using EFI_USB_IO_GET_STRING_DESCRIPTOR = EFI_STATUS(EFIAPI*)(EFI_USB_IO_PROTOCOL* self,
                                                             uint16_t lang_id, uint8_t string_id,
                                                             CHAR16** string);
// The table belongs to the protocol; its size is in bytes.
using EFI_USB_IO_GET_SUPPORTED_LANGUAGES = EFI_STATUS(EFIAPI*)(EFI_USB_IO_PROTOCOL* self,
                                                               uint16_t** lang_id_table,
                                                               uint16_t* table_size);

// The transfer and descriptor members that the driver does not call are kept as plain slots.
struct EFI_USB_IO_PROTOCOL {
  void* control_transfer;
  void* bulk_transfer;
  void* async_interrupt_transfer;
  void* sync_interrupt_transfer;
  void* isochronous_transfer;
  void* async_isochronous_transfer;
  EFI_USB_IO_GET_DEVICE_DESCRIPTOR get_device_descriptor;
  void* get_config_descriptor;
  void* get_interface_descriptor;
  void* get_endpoint_descriptor;
  EFI_USB_IO_GET_STRING_DESCRIPTOR get_string_descriptor;
  EFI_USB_IO_GET_SUPPORTED_LANGUAGES get_supported_languages;
  void* port_reset;
};
static_assert(sizeof(EFI_USB_IO_PROTOCOL) == 13 * sizeof(void*));
