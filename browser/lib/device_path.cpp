#include "browser/lib/device_path.h"

#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"

namespace {

bool IsEndNode(const EFI_DEVICE_PATH_PROTOCOL& node) {
  return node.type == END_DEVICE_PATH_TYPE && node.sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const uint8_t*>(node) +
                                                           DevicePathNodeLength(*node));
}

// The size of the path without its end node.
UINTN MeasureWithoutEnd(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const UINTN size = MeasureDevicePath(path);
  return size >= kDevicePathNodeHeaderSize ? size - kDevicePathNodeHeaderSize : 0;
}

void WriteEndNode(uint8_t* at) {
  std::memcpy(at, &kEndEntireDevicePath, sizeof(kEndEntireDevicePath));
}

}  // namespace

UINTN MeasureDevicePath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  if (path == nullptr) return 0;
  UINTN size = 0;
  for (const EFI_DEVICE_PATH_PROTOCOL* node = path;; node = NextNode(node)) {
    if (IsEndNode(*node)) return size + kDevicePathNodeHeaderSize;
    if (node->type == 0 || DevicePathNodeLength(*node) < kDevicePathNodeHeaderSize) return size;
    size += DevicePathNodeLength(*node);
  }
}

EFI_DEVICE_PATH_PROTOCOL* CopyDevicePath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const UINTN size = MeasureDevicePath(path);
  if (size == 0) return nullptr;
  void* copy = AllocatePoolBuffer(size);
  if (copy != nullptr) std::memcpy(copy, path, size);
  return static_cast<EFI_DEVICE_PATH_PROTOCOL*>(copy);
}

EFI_DEVICE_PATH_PROTOCOL* AddDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL* path,
                                            const EFI_DEVICE_PATH_PROTOCOL* node) {
  if (node == nullptr) return AppendDevicePaths(path, nullptr);
  const UINTN head = MeasureWithoutEnd(path);
  const UINTN node_size = DevicePathNodeLength(*node);
  auto* result =
      static_cast<uint8_t*>(AllocatePoolBuffer(head + node_size + kDevicePathNodeHeaderSize));
  if (result == nullptr) return nullptr;
  if (head != 0) std::memcpy(result, path, head);
  std::memcpy(result + head, node, node_size);
  WriteEndNode(result + head + node_size);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(result);
}

EFI_DEVICE_PATH_PROTOCOL* AppendDevicePaths(const EFI_DEVICE_PATH_PROTOCOL* first,
                                            const EFI_DEVICE_PATH_PROTOCOL* second) {
  if (first == nullptr && second == nullptr) {
    auto* end = static_cast<uint8_t*>(AllocatePoolBuffer(kDevicePathNodeHeaderSize));
    if (end != nullptr) WriteEndNode(end);
    return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(end);
  }
  if (first == nullptr) return CopyDevicePath(second);
  if (second == nullptr) return CopyDevicePath(first);
  const UINTN head = MeasureWithoutEnd(first);
  const UINTN tail = MeasureDevicePath(second);
  auto* result = static_cast<uint8_t*>(AllocatePoolBuffer(head + tail));
  if (result == nullptr) return nullptr;
  std::memcpy(result, first, head);
  std::memcpy(result + head, second, tail);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(result);
}

EFI_DEVICE_PATH_PROTOCOL* BuildFilePathDevicePath(EFI_HANDLE device, const CHAR16* file_name) {
  if (file_name == nullptr) return nullptr;
  const UINTN name_size = (WideLength(file_name) + 1) * sizeof(CHAR16);
  const UINTN node_size = kDevicePathNodeHeaderSize + name_size;
  if (node_size > UINT16_MAX) return nullptr;
  auto* file = static_cast<uint8_t*>(AllocatePoolBuffer(node_size + kDevicePathNodeHeaderSize));
  if (file == nullptr) return nullptr;
  auto* node = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL*>(file);
  node->type = MEDIA_DEVICE_PATH;
  node->sub_type = MEDIA_FILEPATH_DP;
  SetDevicePathNodeLength(*node, static_cast<uint16_t>(node_size));
  std::memcpy(file + kDevicePathNodeHeaderSize, file_name, name_size);
  WriteEndNode(file + node_size);
  if (device == nullptr) return node;

  EFI_DEVICE_PATH_PROTOCOL* device_path = nullptr;
  if (EFI_ERROR(gBootServices->handle_protocol(device, &kDevicePathProtocolGuid,
                                               reinterpret_cast<void**>(&device_path)))) {
    device_path = nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* joined = AppendDevicePaths(device_path, node);
  FreePoolBuffer(file);
  return joined;
}

bool IsValidDevicePath(ByteSpan bytes) {
  ByteReader reader(bytes);
  while (true) {
    const uint8_t type = reader.Le8();
    const uint8_t sub_type = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || length < kDevicePathNodeHeaderSize) return false;
    if (type == END_DEVICE_PATH_TYPE && sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE) return true;
    reader.Skip(length - kDevicePathNodeHeaderSize);
  }
}

bool IsUsbDevicePath(ByteSpan bytes) {
  ByteReader reader(bytes);
  while (!reader.AtEnd()) {
    const size_t start = reader.Position();
    const uint8_t type = reader.Le8();
    const uint8_t sub_type = reader.Le8();
    const uint16_t length = reader.Le16();
    if (reader.Failed() || length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return false;
    if (type == END_DEVICE_PATH_TYPE && sub_type == END_ENTIRE_DEVICE_PATH_SUBTYPE) return false;
    if (type == MESSAGING_DEVICE_PATH &&
        (sub_type == MSG_USB_DP || sub_type == MSG_USB_CLASS_DP || sub_type == MSG_USB_WWID_DP)) {
      return true;
    }
    reader.Seek(start + length);
  }
  return false;
}
