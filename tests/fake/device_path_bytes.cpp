#include "tests/fake/device_path_bytes.h"

#include "uefi/system_table.h"

#include <cstring>

namespace {

constexpr size_t kLongestDevicePath = 64 * 1024;

void AppendLe(std::vector<uint8_t>& bytes, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendGuid(std::vector<uint8_t>& bytes, const EFI_GUID& guid) {
  const auto* raw = reinterpret_cast<const uint8_t*>(&guid);
  bytes.insert(bytes.end(), raw, raw + sizeof(guid));
}

}  // namespace

std::vector<uint8_t> DevicePathBytes(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (path == nullptr) return {};
  const auto* start = reinterpret_cast<const uint8_t*>(path);
  size_t offset = 0;
  while (offset + sizeof(EFI_DEVICE_PATH_PROTOCOL) <= kLongestDevicePath) {
    EFI_DEVICE_PATH_PROTOCOL node;
    std::memcpy(&node, start + offset, sizeof(node));
    const uint16_t length = DevicePathNodeLength(node);
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return {};
    offset += length;
    if (node.type == END_DEVICE_PATH_TYPE && node.sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
      return std::vector<uint8_t>(start, start + offset);
    }
  }
  return {};
}

DevicePathBuilder& DevicePathBuilder::Node(uint8_t type, uint8_t sub_type,
                                           const std::vector<uint8_t>& body) {
  bytes_.push_back(type);
  bytes_.push_back(sub_type);
  AppendLe(bytes_, sizeof(EFI_DEVICE_PATH_PROTOCOL) + body.size(), 2);
  bytes_.insert(bytes_.end(), body.begin(), body.end());
  return *this;
}

DevicePathBuilder& DevicePathBuilder::Pci(uint8_t device, uint8_t function) {
  return Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, {function, device});
}

DevicePathBuilder& DevicePathBuilder::Acpi(uint32_t hid, uint32_t uid) {
  std::vector<uint8_t> body;
  AppendLe(body, hid, 4);
  AppendLe(body, uid, 4);
  return Node(ACPI_DEVICE_PATH, ACPI_DP, body);
}

DevicePathBuilder& DevicePathBuilder::MemoryMapped(uint64_t start, uint64_t end) {
  std::vector<uint8_t> body;
  AppendLe(body, EfiMemoryMappedIO, 4);
  AppendLe(body, start, 8);
  AppendLe(body, end, 8);
  return Node(HARDWARE_DEVICE_PATH, HW_MEMMAP_DP, body);
}

DevicePathBuilder& DevicePathBuilder::Vendor(uint8_t type, const EFI_GUID& guid) {
  std::vector<uint8_t> body;
  AppendGuid(body, guid);
  const uint8_t sub_type = type == HARDWARE_DEVICE_PATH    ? HW_VENDOR_DP
                           : type == MESSAGING_DEVICE_PATH ? MSG_VENDOR_DP
                                                           : MEDIA_VENDOR_DP;
  return Node(type, sub_type, body);
}

DevicePathBuilder& DevicePathBuilder::FirmwareFile(const EFI_GUID& file_name) {
  std::vector<uint8_t> body;
  AppendGuid(body, file_name);
  return Node(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, body);
}

DevicePathBuilder& DevicePathBuilder::FilePath(const std::u16string& path) {
  std::vector<uint8_t> body;
  for (const char16_t c : path) AppendLe(body, c, 2);
  AppendLe(body, 0, 2);
  return Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, body);
}

std::vector<uint8_t> DevicePathBuilder::Build() const {
  std::vector<uint8_t> path = bytes_;
  path.push_back(END_DEVICE_PATH_TYPE);
  path.push_back(END_ENTIRE_DEVICE_PATH_SUBTYPE);
  AppendLe(path, sizeof(EFI_DEVICE_PATH_PROTOCOL), 2);
  return path;
}
