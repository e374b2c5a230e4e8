// The PCI Root Bridge I/O protocol of the UEFI standard: configuration-space access to every
// function below one host bridge, addressed by bus, device, function and register. The board
// information reads a storage controller's class and a bridge's secondary bus through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"

inline constexpr EFI_GUID kPciRootBridgeIoProtocolGuid = {
    0x2f707ebb, 0x4a1a, 0x11d4, {0x9a, 0x38, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

enum EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH : uint32_t {
  EfiPciWidthUint8 = 0,
  EfiPciWidthUint16 = 1,
  EfiPciWidthUint32 = 2,
  EfiPciWidthUint64 = 3,
};

// A configuration-space address: register in bits 0-7, function 8-15, device 16-23, bus 24-31.
constexpr uint64_t EfiPciAddress(uint8_t bus, uint8_t device, uint8_t function,
                                 uint8_t register_offset) {
  return (uint64_t{bus} << 24) | (uint64_t{device} << 16) | (uint64_t{function} << 8) |
         register_offset;
}

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;
using EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM = EFI_STATUS(EFIAPI*)(
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* self, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width,
    uint64_t address, UINTN count, void* buffer);
struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS {
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM read;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_IO_MEM write;
};

// The members that the driver does not call are kept as plain slots.
struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
  EFI_HANDLE parent_handle;
  void* poll_mem;
  void* poll_io;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS mem;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS io;
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS pci;
  void* copy_mem;
  void* map;
  void* unmap;
  void* allocate_buffer;
  void* free_buffer;
  void* flush;
  void* get_attributes;
  void* set_attributes;
  void* configuration;
  uint32_t segment_number;
};
static_assert(offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, pci) == 56);
static_assert(offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, segment_number) == 144);

// Configuration-space offsets that the board information reads.
inline constexpr uint8_t kPciSubclassOffset = 0x0A;      // then the base class at 0x0B
inline constexpr uint8_t kPciSecondaryBusOffset = 0x19;  // of a PCI-to-PCI bridge
