// The PCI I/O protocol on every PCI function: the boot code reads a controller's identity from
// its configuration space.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kPciIoProtocolGuid = {
    0x4cf5b200, 0x68b8, 0x4ce5, {0x9e, 0xb2, 0x6b, 0x8f, 0x7f, 0x25, 0x38, 0x9c}};

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t {
  EfiPciIoWidthUint8 = 0,
  EfiPciIoWidthUint16 = 1,
  EfiPciIoWidthUint32 = 2,
  EfiPciIoWidthUint64 = 3,
};

struct EFI_PCI_IO_PROTOCOL;
using EFI_PCI_IO_CONFIG = EFI_STATUS(EFIAPI*)(EFI_PCI_IO_PROTOCOL* self,
                                              EFI_PCI_IO_PROTOCOL_WIDTH width, uint32_t offset,
                                              UINTN count, void* buffer);
struct EFI_PCI_IO_CONFIG_ACCESS {
  EFI_PCI_IO_CONFIG read;
  EFI_PCI_IO_CONFIG write;
};
struct EFI_PCI_IO_ACCESS {
  void* read;
  void* write;
};

// The members that the driver does not call are kept as plain slots.
struct EFI_PCI_IO_PROTOCOL {
  void* poll_mem;
  void* poll_io;
  EFI_PCI_IO_ACCESS mem;
  EFI_PCI_IO_ACCESS io;
  EFI_PCI_IO_CONFIG_ACCESS pci;
  void* copy_mem;
  void* map;
  void* unmap;
  void* allocate_buffer;
  void* free_buffer;
  void* flush;
  void* get_location;
  void* attributes;
  void* get_bar_attributes;
  void* set_bar_attributes;
  uint64_t rom_size;
  void* rom_image;
};
static_assert(sizeof(EFI_PCI_IO_PROTOCOL) == 20 * sizeof(void*));

inline constexpr uint32_t kPciVendorIdOffset = 0x00;  // Vendor id, then device id
