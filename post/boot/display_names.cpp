/*
 * Builds a display name from a boot option's partition path, its drive's model and the connector
 * the drive hangs on. The hook walks the boot table and hands each hard-drive option to
 * DecorateBootOptionName, which expands the path, finds the partition's handle, climbs to the
 * whole disk and asks for model and port. The port comes from the disk's channel, matched against
 * the board tables by the controller's place on PCI and its id. kNoPortLabel leaves the port out
 * of the name, and a null result leaves the option's description as it was.
 */
#include "post/boot/display_names.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "browser/engine/boot_option_tables.h"
#include "browser/lib/controller_name.h"
#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "post/boot/removable_media.h"
#include "uefi/block_io.h"
#include "uefi/pci_io.h"
#include "uefi/simple_file_system.h"

namespace {

// The longest form, " (SATA6G_" with a three-digit port, ": " and ")", takes 15 characters besides
// name and model; " (Drive not present)" takes 20 and has no model.
constexpr UINTN kDecoratedNameSlack = 32;  // The label and the punctuation around the model

// IDE mode: channel + 2 x device, plus 4 on PCI function 5.
constexpr uint8_t kIdeModePortMap[] = {0, 1, 2, 3, 4, 5};
constexpr uint8_t kIdeSecondControllerFunction = 5;
constexpr uint8_t kIdeSecondControllerOffset = 4;
// The chipset's SATA channels in the order of the board's connector labels.
constexpr uint8_t kChipsetPortMap[] = {0, 1, 4, 5, 2, 3, 6, 7};
// Whole 32-bit ids as read from configuration space: device id in the upper half, vendor id in the
// lower.
constexpr uint32_t kChipsetSataIds[] = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022};
constexpr uint16_t kSocSataDeviceIds[] = {0x7901, 0x7904};

// Controllers by PCI device and function; the channel that leads to the M.2 socket.
struct SOC_SATA_SLOT {
  uint8_t device;
  uint8_t function;
  bool any_controller;  // Else the device id must be one of the SoC's
  uint32_t m2_channel;
};
// A PCI path node holds device and function but no bus number, so the two entries for device 0
// could match unrelated controllers; they also require a known device id.
constexpr SOC_SATA_SLOT kSocSataSlots[] = {
    {17, 0, true, 1},
    {0, 2, false, 3},
    {0, 0, false, 1},
};
constexpr uint8_t kChipsetSataDevice = 0;
constexpr uint8_t kChipsetSataFunction = 1;

// Both pointers lead into the path that was searched and are valid only as long as it is.
struct DISK_LOCATION {
  const PCI_DEVICE_PATH* pci = nullptr;
  const EFI_DEVICE_PATH_PROTOCOL* messaging = nullptr;
};

template <typename T>
T* ProtocolOn(EFI_HANDLE handle, const EFI_GUID& protocol) {
  void* interface = nullptr;
  if (handle == nullptr ||
      gBootServices->handle_protocol(handle, &protocol, &interface) != EFI_SUCCESS)
    return nullptr;
  return static_cast<T*>(interface);
}

// A handle without Block I/O or media counts as no partition, so GetWholeDiskHandle returns it
// unchanged.
bool IsPartition(EFI_HANDLE handle) {
  const auto* block_io = ProtocolOn<EFI_BLOCK_IO_PROTOCOL>(handle, kBlockIoProtocolGuid);
  return block_io != nullptr && block_io->media != nullptr && block_io->media->logical_partition;
}

// Cuts the last node off a path in place (the end node moves to where it began); false when
// nothing is left to cut.
bool DropLastNode(EFI_DEVICE_PATH_PROTOCOL* path) {
  // The path must be a writable copy. For nodes at offsets 0, 12, 18 and 28, the end node moves to
  // 28 and the result is true. Cutting the node at offset 0 leaves an empty path and returns
  // false, which ends the callers' loops.
  auto* bytes = reinterpret_cast<uint8_t*>(path);
  UINTN offset = 0;
  UINTN last = 0;
  bool any = false;
  while (true) {
    const auto* node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(bytes + offset);
    const uint16_t length = DevicePathNodeLength(*node);
    // A length below the 4-byte node header would otherwise stall the walk, as a length of 0 never
    // advances the offset.
    if ((node->type & 0x7F) == END_DEVICE_PATH_TYPE || length < sizeof(EFI_DEVICE_PATH_PROTOCOL))
      break;
    last = offset;
    any = true;
    offset += length;
  }
  if (!any) return false;
  // Every node counted above has at least the 4 bytes that the end node needs, so this stays
  // within the copy.
  std::memcpy(bytes + last, &kEndEntireDevicePath, sizeof(kEndEntireDevicePath));
  return last != 0;
}

DISK_LOCATION LocateDisk(const EFI_DEVICE_PATH_PROTOCOL* path) {
  DISK_LOCATION location;
  // The loop below trusts the node lengths, so a path that fails validation is turned away first,
  // with both pointers null.
  const UINTN size = MeasureDevicePath(path);
  if (size == 0 || !IsValidDevicePath(ByteSpan(reinterpret_cast<const uint8_t*>(path), size)))
    return location;
  for (const auto* node = path; (node->type & 0x7F) != END_DEVICE_PATH_TYPE;
       node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
           reinterpret_cast<const uint8_t*>(node) + DevicePathNodeLength(*node))) {
    // Later nodes replace earlier ones: behind a bridge, as in Pci(1,1)/Pci(0,1)/Sata, the
    // controller's own node Pci(0,1) remains, not the bridge's. The length check ensures that the
    // whole structure can be read.
    if (node->type == HARDWARE_DEVICE_PATH && node->sub_type == HW_PCI_DP &&
        DevicePathNodeLength(*node) >= sizeof(PCI_DEVICE_PATH))
      location.pci = reinterpret_cast<const PCI_DEVICE_PATH*>(node);
    if (node->type == MESSAGING_DEVICE_PATH) location.messaging = node;
  }
  return location;
}

// The PCI I/O of the controller the disk hangs on: the handle of the disk path's PCI part.
EFI_PCI_IO_PROTOCOL* ControllerPciIo(const EFI_DEVICE_PATH_PROTOCOL* disk_path) {
  // The call moves this pointer along the path and does not change the nodes, so the cast leads to
  // no write.
  EFI_DEVICE_PATH_PROTOCOL* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(disk_path);
  EFI_HANDLE controller = nullptr;
  if (gBootServices->locate_device_path(&kPciIoProtocolGuid, &remaining, &controller) !=
      EFI_SUCCESS)
    return nullptr;
  return ProtocolOn<EFI_PCI_IO_PROTOCOL>(controller, kPciIoProtocolGuid);
}

// With M.2 channel 1, channel 1 gives kM2SocketPort and channel 0 gives 0. Channels from 0xFF up
// have no label; narrowed to 8 bits, 256 would pass for port 0.
uint8_t ChannelLabel(uint32_t channel, uint32_t m2_channel) {
  if (channel == m2_channel) return kM2SocketPort;
  return channel < kNoPortLabel ? static_cast<uint8_t>(channel) : kNoPortLabel;
}

uint8_t SataPortIndex(const PCI_DEVICE_PATH& pci, uint32_t controller_id, uint32_t channel) {
  const bool chipset_id = std::find(std::begin(kChipsetSataIds), std::end(kChipsetSataIds),
                                    controller_id) != std::end(kChipsetSataIds);
  // Channel 4 maps to 2, which is shown as SATA6G_3; a channel past the end of the map has no
  // label.
  if (pci.device == kChipsetSataDevice && pci.function == kChipsetSataFunction && chipset_id)
    return channel < std::size(kChipsetPortMap) ? kChipsetPortMap[channel] : kNoPortLabel;
  // The shift keeps the device id: 0x43B51022 becomes 0x43B5.
  const uint16_t device_id = static_cast<uint16_t>(controller_id >> 16);
  const bool soc_id = std::find(std::begin(kSocSataDeviceIds), std::end(kSocSataDeviceIds),
                                device_id) != std::end(kSocSataDeviceIds);
  for (const SOC_SATA_SLOT& slot : kSocSataSlots) {
    if (pci.device == slot.device && pci.function == slot.function &&
        (slot.any_controller || soc_id))
      return ChannelLabel(channel, slot.m2_channel);
  }
  return kNoPortLabel;
}

}  // namespace

EFI_HANDLE GetWholeDiskHandle(EFI_HANDLE handle) {
  if (!IsPartition(handle)) return handle;
  const auto* path = ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(handle, kDevicePathProtocolGuid);
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> copy(CopyDevicePath(path));
  if (copy == nullptr) return handle;
  // One node goes per round until the nearest Block I/O handle is not a partition, so a partition
  // inside another one still leads to the disk. Each failure returns the handle passed in, which
  // DecorateBootOptionName recognises by comparing the two.
  while (DropLastNode(copy.get())) {
    EFI_DEVICE_PATH_PROTOCOL* remaining = copy.get();
    EFI_HANDLE parent = nullptr;
    if (gBootServices->locate_device_path(&kBlockIoProtocolGuid, &remaining, &parent) !=
        EFI_SUCCESS)
      return handle;
    if (!IsPartition(parent)) return parent;
  }
  return handle;
}

UINTN GetDriveModelName(EFI_HANDLE disk, CHAR16 out[kDriveModelChars + 1]) {
  out[0] = 0;
  disk = GetWholeDiskHandle(disk);
  CHAR16* name = nullptr;
  bool child_matched = false;
  if (!GetControllerName(disk, nullptr, &name, &child_matched)) {
    const auto* path = ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(disk, kDevicePathProtocolGuid);
    PoolPtr<EFI_DEVICE_PATH_PROTOCOL> copy(CopyDevicePath(path));
    // When the disk's own handle yields no name, its ancestors are asked for the name they give
    // this disk as a child, nearest first. A name without child_matched is dropped, as it does not
    // belong to the disk, and the search moves one node up.
    while (name == nullptr && copy != nullptr && DropLastNode(copy.get())) {
      EFI_DEVICE_PATH_PROTOCOL* remaining = copy.get();
      EFI_HANDLE parent = nullptr;
      if (gBootServices->locate_device_path(&kDevicePathProtocolGuid, &remaining, &parent) !=
          EFI_SUCCESS)
        break;
      if (!GetControllerName(parent, disk, &name, &child_matched) || !child_matched) name = nullptr;
    }
  }
  if (name == nullptr) return 0;
  // The capacity leaves room for the terminator after the longest model.
  SPrintWide(out, kDriveModelChars + 1, u"%s", name);
  // Models are often padded with blanks: "ABC" and two blanks shrink from 5 to 3. A name of blanks
  // alone gives 0, the same as no model.
  UINTN length = WideLength(out);
  while (length > 0 && out[length - 1] == u' ') out[--length] = 0;
  return length;
}

uint8_t GetDrivePortIndex(EFI_HANDLE disk) {
  const auto* path = ProtocolOn<EFI_DEVICE_PATH_PROTOCOL>(disk, kDevicePathProtocolGuid);
  auto* disk_info = ProtocolOn<EFI_DISK_INFO_PROTOCOL>(disk, kDiskInfoProtocolGuid);
  if (path == nullptr || disk_info == nullptr) return kNoPortLabel;
  const DISK_LOCATION location = LocateDisk(path);
  uint32_t channel = 0;
  uint32_t device = 0;
  if (location.pci == nullptr || location.messaging == nullptr ||
      disk_info->which_ide(disk_info, &channel, &device) != EFI_SUCCESS)
    return kNoPortLabel;
  // An NVMe drive hangs on no SATA channel, so its name shows the model alone.
  if (location.messaging->sub_type == MSG_NVME_NAMESPACE_DP) return kNoPortLabel;
  if (location.messaging->sub_type == MSG_ATAPI_DP) {
    // Channel 1, device 1 gives 3. On function 5 the same drive gives 7, past the six entries, and
    // has no label. The sum is 64 bits wide so that large values cannot wrap back into the map.
    uint64_t index = uint64_t{channel} + 2 * uint64_t{device};
    if (location.pci->function == kIdeSecondControllerFunction) index += kIdeSecondControllerOffset;
    return index < std::size(kIdeModePortMap) ? kIdeModePortMap[index] : kNoPortLabel;
  }
  EFI_PCI_IO_PROTOCOL* pci_io = ControllerPciIo(path);
  uint32_t controller_id = 0;
  if (pci_io == nullptr || pci_io->pci.read(pci_io, EfiPciIoWidthUint32, kPciVendorIdOffset, 1,
                                            &controller_id) != EFI_SUCCESS)
    return kNoPortLabel;
  return SataPortIndex(*location.pci, controller_id, channel);
}

CHAR16* DecorateBootOptionName(const EFI_DEVICE_PATH_PROTOCOL* short_path, const CHAR16* name) {
  if (name == nullptr) return nullptr;
  // Counted in characters, not bytes: a name of 20 gets room for 152.
  const UINTN capacity = WideLength(name) + kDriveModelChars + kDecoratedNameSlack;
  PoolPtr<CHAR16> result = AllocateZeroedPool<CHAR16>(capacity * sizeof(CHAR16));
  if (result == nullptr) return nullptr;
  // A path that starts at the partition node names no controller, so it must be completed before a
  // handle can be located from it.
  PoolPtr<EFI_DEVICE_PATH_PROTOCOL> full(ExpandHardDrivePath(short_path));
  EFI_DEVICE_PATH_PROTOCOL* remaining = full.get();
  EFI_HANDLE handle = nullptr;
  // A partition that is gone, or no longer carries a file system, is a drive not present.
  if (full == nullptr || gBootServices->locate_device_path(&kSimpleFileSystemProtocolGuid,
                                                           &remaining, &handle) != EFI_SUCCESS) {
    SPrintWide(result.get(), capacity, u"%s (Drive not present)", name);
    return result.release();
  }
  // The search before this moved the pointer to the unmatched rest of the path, so it starts over.
  remaining = full.get();
  if (gBootServices->locate_device_path(&kBlockIoProtocolGuid, &remaining, &handle) != EFI_SUCCESS)
    return nullptr;
  const EFI_HANDLE disk = GetWholeDiskHandle(handle);
  // Equal handles mean that the path did not lead to a partition or that its disk was not found;
  // the old name stays and the buffer is released on return.
  if (disk == handle) return nullptr;
  CHAR16 model[kDriveModelChars + 1];
  const UINTN model_length = GetDriveModelName(disk, model);
  const uint8_t port = GetDrivePortIndex(disk);
  if (port == kNoPortLabel) {
    if (model_length == 0) {
      SPrintWide(result.get(), capacity, u"%s", name);
    } else {
      SPrintWide(result.get(), capacity, u"%s (%s)", name, model);
    }
  } else if (port == kM2SocketPort) {
    SPrintWide(result.get(), capacity, u"%s (%s%s)", name, u"M.2: ", model);
  } else {
    // Ports count from 0 and the printed labels from 1: port 2 reads "name (SATA6G_3: model)".
    SPrintWide(result.get(), capacity, u"%s (SATA6G_%d: %s)", name, port + 1, model);
  }
  return result.release();
}

// Only paths whose first node is a hard-drive node are taken; a full path starts with another node
// and is passed over. The suffix goes onto the current description, so a second run over the same
// table would add another one.
void DecorateBootOptionNamesHook() {
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    BOOT_OPTION& option = gBootOptions[i];
    if (option.device_path == nullptr || option.device_path->type != MEDIA_DEVICE_PATH ||
        option.device_path->sub_type != MEDIA_HARDDRIVE_DP)
      continue;
    CHAR16* decorated = DecorateBootOptionName(option.device_path, option.description);
    if (decorated == nullptr) continue;
    // The old description is the source of the new one and can be freed only now; the option then
    // owns the new string.
    FreeAndNull(&option.description);
    option.description = decorated;
  }
}
