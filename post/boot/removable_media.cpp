#include "post/boot/removable_media.h"

#include <cstring>

#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/boot/boot_launch.h"
#include "uefi/block_io.h"
#include "uefi/simple_file_system.h"
#include "uefi/usb_io.h"

namespace {

constexpr uint16_t kAnyUsbId = 0xFFFF;
constexpr uint8_t kAnyUsbClass = 0xFF;
constexpr size_t kUsbWwidSerialOffset = 10;

struct HANDLE_BUFFER {
  PoolPtr<EFI_HANDLE> handles;
  UINTN count = 0;
};

HANDLE_BUFFER HandlesWith(const EFI_GUID& protocol) {
  HANDLE_BUFFER buffer;
  EFI_HANDLE* handles = nullptr;
  if (gBootServices->locate_handle_buffer(ByProtocol, &protocol, nullptr, &buffer.count,
                                          &handles) != EFI_SUCCESS)
    buffer.count = 0;
  buffer.handles.reset(handles);
  return buffer;
}

template <typename T>
T* ProtocolOn(EFI_HANDLE handle, const EFI_GUID& protocol) {
  void* interface = nullptr;
  if (gBootServices->handle_protocol(handle, &protocol, &interface) != EFI_SUCCESS) return nullptr;
  return static_cast<T*>(interface);
}

const EFI_DEVICE_PATH_PROTOCOL* NextNode(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(reinterpret_cast<const uint8_t*>(node) +
                                                           DevicePathNodeLength(*node));
}

bool IsEnd(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return (node->type & 0x7F) == END_DEVICE_PATH_TYPE ||
         DevicePathNodeLength(*node) < sizeof(EFI_DEVICE_PATH_PROTOCOL);
}

// The last node before the end, or null for an empty path.
const EFI_DEVICE_PATH_PROTOCOL* LastNode(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const EFI_DEVICE_PATH_PROTOCOL* last = nullptr;
  for (const EFI_DEVICE_PATH_PROTOCOL* node = path; !IsEnd(node); node = NextNode(node))
    last = node;
  return last;
}

bool SamePartition(const EFI_DEVICE_PATH_PROTOCOL* first, const EFI_DEVICE_PATH_PROTOCOL* second) {
  if (DevicePathNodeLength(*first) < sizeof(HARDDRIVE_DEVICE_PATH) ||
      DevicePathNodeLength(*second) < sizeof(HARDDRIVE_DEVICE_PATH))
    return false;
  HARDDRIVE_DEVICE_PATH a;
  HARDDRIVE_DEVICE_PATH b;
  std::memcpy(&a, first, sizeof(a));
  std::memcpy(&b, second, sizeof(b));
  return a.partition_number == b.partition_number && a.signature_type == b.signature_type &&
         std::memcmp(a.signature, b.signature, sizeof(a.signature)) == 0;
}

// The device's serial-number string in its first language, or null. The caller frees it.
CHAR16* UsbSerialNumber(EFI_USB_IO_PROTOCOL* usb, const EFI_USB_DEVICE_DESCRIPTOR& descriptor) {
  if (descriptor.str_serial_number == 0) return nullptr;
  uint16_t* languages = nullptr;
  uint16_t table_size = 0;
  if (usb->get_supported_languages(usb, &languages, &table_size) != EFI_SUCCESS ||
      languages == nullptr || table_size < sizeof(uint16_t))
    return nullptr;
  CHAR16* serial = nullptr;
  if (usb->get_string_descriptor(usb, languages[0], descriptor.str_serial_number, &serial) !=
      EFI_SUCCESS)
    return nullptr;
  return serial;
}

bool MatchesUsbNode(const EFI_DEVICE_PATH_PROTOCOL* node, EFI_USB_IO_PROTOCOL* usb,
                    const EFI_USB_DEVICE_DESCRIPTOR& descriptor) {
  const uint16_t length = DevicePathNodeLength(*node);
  const ByteSpan bytes(reinterpret_cast<const uint8_t*>(node), length);
  ByteReader reader(bytes);
  reader.Skip(sizeof(EFI_DEVICE_PATH_PROTOCOL));
  if (node->sub_type == MSG_USB_CLASS_DP) {
    const uint16_t vendor = reader.Le16();
    const uint16_t product = reader.Le16();
    const uint8_t device_class = reader.Le8();
    const uint8_t subclass = reader.Le8();
    const uint8_t protocol = reader.Le8();
    if (reader.Failed()) return false;
    return (vendor == kAnyUsbId || vendor == descriptor.id_vendor) &&
           (product == kAnyUsbId || product == descriptor.id_product) &&
           (device_class == kAnyUsbClass || device_class == descriptor.device_class) &&
           (subclass == kAnyUsbClass || subclass == descriptor.device_subclass) &&
           (protocol == kAnyUsbClass || protocol == descriptor.device_protocol);
  }
  reader.Skip(sizeof(uint16_t));  // Interface number
  const uint16_t vendor = reader.Le16();
  const uint16_t product = reader.Le16();
  // The serial runs to the node's end; its length must be a whole number of characters.
  if (reader.Failed() || (length - kUsbWwidSerialOffset) % sizeof(CHAR16) != 0) return false;
  if (vendor != descriptor.id_vendor || product != descriptor.id_product) return false;
  const ByteSpan serial = reader.Rest();
  UINTN serial_chars = serial.size() / sizeof(CHAR16);
  while (serial_chars > 0 && serial[2 * serial_chars - 2] == 0 && serial[2 * serial_chars - 1] == 0)
    --serial_chars;  // A stored terminator is not part of the serial
  PoolPtr<CHAR16> device_serial(UsbSerialNumber(usb, descriptor));
  const CHAR16* theirs = device_serial.get();
  UINTN their_chars = 0;
  while (theirs != nullptr && theirs[their_chars] != 0) ++their_chars;
  if (serial_chars == 0 || their_chars == 0) return serial_chars == 0 && their_chars == 0;
  if (serial_chars != their_chars) return false;
  return std::memcmp(serial.data(), theirs, serial_chars * sizeof(CHAR16)) == 0;
}

// Tries the removable-media default on every file system bound to the device's disk.
EFI_HANDLE LoadFromUsbDisk(EFI_HANDLE device, EFI_HANDLE* image) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY* entries = nullptr;
  UINTN count = 0;
  if (gBootServices->open_protocol_information(device, &kDiskIoProtocolGuid, &entries, &count) !=
      EFI_SUCCESS)
    return nullptr;
  PoolPtr<EFI_OPEN_PROTOCOL_INFORMATION_ENTRY> owned(entries);
  for (UINTN i = 0; i < count; ++i) {
    const EFI_HANDLE volume = entries[i].controller_handle;
    if (volume == nullptr || ProtocolOn<void>(volume, kSimpleFileSystemProtocolGuid) == nullptr)
      continue;
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> file(
        BuildFilePathDevicePath(volume, kRemovableMediaBootPath));
    if (file == nullptr) continue;
    if (gBootServices->load_image(true, gImageHandle, file.get(), nullptr, 0, image) == EFI_SUCCESS)
      return volume;
  }
  return nullptr;
}

}  // namespace

EFI_DEVICE_PATH_PROTOCOL* ExpandHardDrivePath(const EFI_DEVICE_PATH_PROTOCOL* short_path) {
  if (short_path == nullptr || DevicePathNodeLength(*short_path) < sizeof(HARDDRIVE_DEVICE_PATH))
    return nullptr;
  const HANDLE_BUFFER disks = HandlesWith(kBlockIoProtocolGuid);
  for (UINTN i = 0; i < disks.count; ++i) {
    const EFI_HANDLE handle = disks.handles.get()[i];
    const auto* block_io = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle, kBlockIoProtocolGuid);
    const auto* path = ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(handle, kDevicePathProtocolGuid);
    if (block_io == nullptr || block_io->media == nullptr || !block_io->media->logical_partition ||
        path == nullptr)
      continue;
    const EFI_DEVICE_PATH_PROTOCOL* last = LastNode(path);
    if (last == nullptr || (last->type & 0x7F) != MEDIA_DEVICE_PATH ||
        last->sub_type != MEDIA_HARDDRIVE_DP || !SamePartition(last, short_path))
      continue;
    return AppendDevicePaths(path, NextNode(short_path));
  }
  return nullptr;
}

EFI_HANDLE ResolveRemovableMediaPath(const EFI_DEVICE_PATH_PROTOCOL* path, EFI_HANDLE* image) {
  if (path == nullptr || (path->type & 0x7F) != MESSAGING_DEVICE_PATH ||
      (path->sub_type != MSG_USB_CLASS_DP && path->sub_type != MSG_USB_WWID_DP))
    return nullptr;
  const HANDLE_BUFFER devices = HandlesWith(kUsbIoProtocolGuid);
  for (UINTN i = 0; i < devices.count; ++i) {
    const EFI_HANDLE device = devices.handles.get()[i];
    auto* usb = ProtocolOn<EFI_USB_IO_PROTOCOL>(device, kUsbIoProtocolGuid);
    EFI_USB_DEVICE_DESCRIPTOR descriptor{};
    if (usb == nullptr || usb->get_device_descriptor(usb, &descriptor) != EFI_SUCCESS ||
        !MatchesUsbNode(path, usb, descriptor))
      continue;
    const EFI_HANDLE volume = LoadFromUsbDisk(device, image);
    if (volume != nullptr) return volume;
  }
  return nullptr;
}
