// Device paths as the fake firmware and its tests handle them: the bytes of a path that a
// driver passes in, and a builder for the paths a test gives its handles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uefi/device_path.h"

// The bytes of a whole path, its end node included; empty when it has no end within a sane size.
std::vector<uint8_t> DevicePathBytes(const EFI_DEVICE_PATH_PROTOCOL* path);

class DevicePathBuilder {
 public:
  DevicePathBuilder& Node(uint8_t type, uint8_t sub_type, const std::vector<uint8_t>& body);
  DevicePathBuilder& Pci(uint8_t device, uint8_t function);
  DevicePathBuilder& Acpi(uint32_t hid, uint32_t uid);
  DevicePathBuilder& MemoryMapped(uint64_t start, uint64_t end);
  DevicePathBuilder& Vendor(uint8_t type, const EFI_GUID& guid);
  DevicePathBuilder& FirmwareFile(const EFI_GUID& file_name);
  DevicePathBuilder& FilePath(const std::u16string& path);
  // The finished path with its end node.
  std::vector<uint8_t> Build() const;

 private:
  std::vector<uint8_t> bytes_;
};
