#include "post/boot/legacy_device_names.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "platform/byte_reader.h"
#include "post/boot/boot_options.h"
#include "post/string_tokens.h"
#include "uefi/block_io.h"

namespace {

constexpr UINTN kNameChars = kLegacyDeviceNameChars - 1;  // 50
constexpr UINTN kSizedNameChars = 49;
constexpr UINTN kTextCapacity = kLegacyDeviceNameChars;
constexpr UINTN kMaxPathNodes = 64;
constexpr uint8_t kMessagingPath = 3;
constexpr uint8_t kVendorLegacyDiskSubtype = 9;  // BBS-type vendor node

enum MESSAGING_SUBTYPE : uint8_t {
  kAtapiNode = 1,
  kScsiNode = 2,
  kFibreChannelNode = 3,
  k1394Node = 4,
  kUsbNode = 5,
  kI2oNode = 6,
  kInfiniBandNode = 9,
  kVendorNode = 10,
  kMacNode = 11,
  kIpv4Node = 12,
  kIpv6Node = 13,
  kUartNode = 14,
  kUsbClassNode = 15,
  kLogicalUnitNode = 17,
  kSataNode = 18,
  kIscsiNode = 19,
};

constexpr uint8_t kUsbPhysicalClass = 5;
constexpr uint8_t kUsbMassStorageClass = 8;
constexpr size_t kSataCapabilitiesWord = 76;
constexpr uint16_t kWordNotReported = 0xFFFF;
constexpr uint16_t kSataGenerationBits = 0x06;
constexpr UINTN kEthernetMacBytes = 6;
constexpr UINTN kMacAddressBytes = 32;
constexpr uint8_t kEthernetTypes = 1;  // interface types 0 and 1

struct DEVICE_TYPE_NAME {
  uint16_t bbs_type;
  uint16_t token;
};
constexpr DEVICE_TYPE_NAME kDeviceTypeNames[] = {
    {BBS_TYPE_FLOPPY, 8}, {BBS_TYPE_HARDDRIVE, 9},         {BBS_TYPE_CDROM, 10},
    {BBS_TYPE_USB, 84},   {BBS_TYPE_EMBEDDED_NETWORK, 11}, {BBS_TYPE_BEV, 12},
};

// Formats string `token` of the driver's own package with the node's values.
template <typename... Values>
void FormatDeviceString(CHAR16* text, uint16_t token, Values... values) {
  const PoolPtr<CHAR16> format(GetHiiString(gEngineHiiHandle, token, nullptr));
  if (format == nullptr) return;
  SPrintWide(text, kTextCapacity, format.get(), values...);
}

// The IDENTIFY data of an IDE device's BBS entry; index 0 has none.
const uint8_t* IdentifyData(uint16_t bbs_index, const BBS_INFO& bbs) {
  if (bbs_index == 0 || bbs.hdd_info == nullptr) return nullptr;
  const UINTN channel = (bbs_index - 1) / 2;
  if (channel >= bbs.hdd_count) return nullptr;
  const HDD_INFO& info = bbs.hdd_info[channel];
  return (bbs_index - 1) % 2 == 0 ? info.identify_master : info.identify_slave;
}

void DescribeAtapi(ByteReader& node, uint16_t bbs_index, const BBS_INFO& bbs, CHAR16* text) {
  const uint8_t channel = node.Le8();
  const uint8_t drive = node.Le8();
  const UINTN port = channel * 2u + drive;
  const uint8_t* identify = IdentifyData(bbs_index, bbs);
  uint16_t capabilities = kWordNotReported;
  if (identify != nullptr) std::memcpy(&capabilities, identify + 2 * kSataCapabilitiesWord, 2);
  if (capabilities != kWordNotReported && (capabilities & kSataGenerationBits) != 0) {
    FormatDeviceString(text, kStrSataPort, port);
  } else {
    FormatDeviceString(text, static_cast<uint16_t>(kStrPrimaryMaster + (port & 3)));
  }
}

void DescribeMac(ByteReader& node, CHAR16* text) {
  const ByteSpan address = node.Bytes(kMacAddressBytes);
  const uint8_t type = node.Le8();
  if (node.Failed()) return;
  const UINTN shown = type <= kEthernetTypes ? kEthernetMacBytes : kMacAddressBytes;
  CHAR16 digits[2 * kMacAddressBytes + 1] = {};
  for (UINTN i = 0; i < shown; ++i) {
    SPrintWide(digits + 2 * i, 3, u"%02x", address[i]);
  }
  FormatDeviceString(text, kStrMacDevice, digits);
}

// Replaces `text` when the node is of a kind that names a device.
void DescribeNode(uint8_t subtype, ByteSpan node_bytes, uint16_t bbs_index, const BBS_INFO& bbs,
                  CHAR16* text) {
  ByteReader node(node_bytes);
  node.Skip(kDevicePathNodeHeaderSize);
  CHAR16 described[kTextCapacity] = {};
  switch (subtype) {
    case kAtapiNode:
      DescribeAtapi(node, bbs_index, bbs, described);
      break;
    case kScsiNode: {
      const uint16_t pun = node.Le16();
      FormatDeviceString(described, kStrScsiDevice, pun, node.Le16());
      break;
    }
    case kFibreChannelNode: {
      node.Skip(4);
      const uint64_t wwn = node.Le64();
      FormatDeviceString(described, kStrFibreChannelDevice, wwn, node.Le64());
      break;
    }
    case k1394Node:
      FormatDeviceString(described, kStrDevice1394);
      break;
    case kUsbNode:
      FormatDeviceString(described, kStrUsbPort, node.Le8());
      break;
    case kI2oNode:
      FormatDeviceString(described, kStrI2oDevice, node.Le32());
      break;
    case kInfiniBandNode:
      node.Skip(36);
      FormatDeviceString(described, kStrInfiniBandDevice, node.Le64());
      break;
    case kVendorNode:
      FormatDeviceString(described, kStrVendorDevice);
      break;
    case kMacNode:
      DescribeMac(node, described);
      break;
    case kIpv4Node:
      node.Skip(8);
      FormatDeviceString(described, kStrIpv4Device, node.Le16());
      break;
    case kIpv6Node:
      node.Skip(32);
      FormatDeviceString(described, kStrIpv6Device, node.Le16());
      break;
    case kUartNode:
      node.Skip(4);
      FormatDeviceString(described, kStrUartDevice, node.Le64());
      break;
    case kUsbClassNode: {
      node.Skip(4);
      const uint8_t device_class = node.Le8();
      const uint16_t token = device_class == kUsbPhysicalClass      ? kStrUsbPhysicalDevice
                             : device_class == kUsbMassStorageClass ? kStrUsbMassStorage
                                                                    : kStrUsbClassDevice;
      FormatDeviceString(described, token, device_class);
      break;
    }
    case kLogicalUnitNode:
      FormatDeviceString(described, kStrUsbLogicalDevice, node.Le8());
      break;
    case kSataNode:
      FormatDeviceString(described, kStrUsbSataDevice, node.Le16());
      break;
    case kIscsiNode:
      node.Skip(4);
      FormatDeviceString(described, kStrUsbIscsiDevice, node.Le64());
      break;
    default:
      return;
  }
  if (node.Failed() || described[0] == 0) return;
  std::memcpy(text, described, sizeof(described));
}

const EFI_DEVICE_PATH_PROTOCOL* DevicePathOf(EFI_HANDLE handle) {
  void* path = nullptr;
  if (handle == nullptr ||
      EFI_ERROR(gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid, &path))) {
    return nullptr;
  }
  return static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path);
}

uint16_t NodeLength(const EFI_DEVICE_PATH_PROTOCOL* node) {
  return static_cast<uint16_t>(node->length[0] | (node->length[1] << 8));
}

// The path of the first Block I/O device whose vendor legacy-disk node names this BBS entry.
const EFI_DEVICE_PATH_PROTOCOL* FindLegacyDiskPath(const BBS_TABLE& entry) {
  UINTN count = 0;
  EFI_HANDLE* handles = nullptr;
  if (EFI_ERROR(gBootServices->locate_handle_buffer(ByProtocol, &kBlockIoProtocolGuid, nullptr,
                                                    &count, &handles))) {
    return nullptr;
  }
  const PoolPtr<EFI_HANDLE> owned(handles);
  for (UINTN i = 0; i < count; ++i) {
    const EFI_DEVICE_PATH_PROTOCOL* path = DevicePathOf(handles[i]);
    const EFI_DEVICE_PATH_PROTOCOL* node = path;
    for (UINTN n = 0; node != nullptr && n < kMaxPathNodes && node->type != END_DEVICE_PATH_TYPE;
         ++n) {
      const uint16_t length = NodeLength(node);
      if (length < kDevicePathNodeHeaderSize) break;
      if ((node->type & 0x7F) == BBS_DEVICE_PATH && node->sub_type == kVendorLegacyDiskSubtype) {
        ByteReader reader(ByteSpan(reinterpret_cast<const uint8_t*>(node), length));
        reader.Skip(kDevicePathNodeHeaderSize);
        const uint8_t bus = reader.Le8();
        const uint8_t device = reader.Le8();
        const uint8_t function = reader.Le8();
        const uint64_t drive = reader.Le64();
        if (!reader.Failed() && bus == entry.bus && device == entry.device &&
            function == entry.function && drive == entry.assigned_drive_number) {
          return path;
        }
      }
      node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
          reinterpret_cast<const uint8_t*>(node) + length);
    }
  }
  return nullptr;
}

void CopyCut(CHAR16* name, const CHAR16* text, UINTN limit) {
  UINTN i = 0;
  for (; i < limit && text[i] != 0; ++i) name[i] = text[i];
  name[i] = 0;
}

}  // namespace

EFI_HANDLE BbsEntryHandle(const BBS_TABLE& entry) {
  const uint64_t handle = entry.ibv1 | (static_cast<uint64_t>(entry.ibv2) << 32);
  return reinterpret_cast<EFI_HANDLE>(static_cast<uintptr_t>(handle));
}

CHAR16* DescribeLegacyDevice(EFI_HANDLE handle, uint16_t bbs_index, const BBS_INFO& bbs) {
  const EFI_DEVICE_PATH_PROTOCOL* node = DevicePathOf(handle);
  if (node == nullptr) return nullptr;
  CHAR16 text[kTextCapacity] = {};
  for (UINTN n = 0; n < kMaxPathNodes && node->type != END_DEVICE_PATH_TYPE; ++n) {
    const uint16_t length = NodeLength(node);
    if (length < kDevicePathNodeHeaderSize) break;
    if (node->type == kMessagingPath) {
      DescribeNode(node->sub_type, ByteSpan(reinterpret_cast<const uint8_t*>(node), length),
                   bbs_index, bbs, text);
    }
    node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(
        reinterpret_cast<const uint8_t*>(node) + length);
  }
  return text[0] != 0 ? DuplicateString(text) : nullptr;
}

void NameLegacyDevice(uint16_t bbs_index, const BBS_INFO& bbs, CHAR16* name) {
  name[0] = 0;
  if (bbs.bbs_table == nullptr || bbs_index >= bbs.bbs_count) return;
  const BBS_TABLE& entry = bbs.bbs_table[bbs_index];
  const EFI_HANDLE handle = BbsEntryHandle(entry);
  const uintptr_t description =
      static_cast<uintptr_t>(entry.desc_string_segment) * 16 + entry.desc_string_offset;
  if (description != 0) {
    const auto* ascii = reinterpret_cast<const char*>(description);
    UINTN i = 0;
    for (; i < kNameChars && ascii[i] != 0; ++i) name[i] = static_cast<uint8_t>(ascii[i]);
    name[i] = 0;
  } else {
    const PoolPtr<CHAR16> kind(DescribeLegacyDevice(handle, bbs_index, bbs));
    PoolPtr<CHAR16> type;
    for (const DEVICE_TYPE_NAME& row : kDeviceTypeNames) {
      if (row.bbs_type == entry.device_type) {
        type.reset(GetHiiString(gEngineHiiHandle, row.token, nullptr));
      }
    }
    CHAR16 text[2 * kTextCapacity] = {};
    SPrintWide(text, std::size(text), u"%s %s", kind != nullptr ? kind.get() : u"Unknown",
               type != nullptr ? type.get() : u"Unknown");
    CopyCut(name, text, kNameChars);
  }
  const EFI_DEVICE_PATH_PROTOCOL* path = DevicePathOf(handle);
  if (path == nullptr && entry.device_type != BBS_TYPE_CDROM) path = FindLegacyDiskPath(entry);
  if (path == nullptr) return;
  const PoolPtr<CHAR16> size(GetDeviceSizeSuffix(path));
  if (size == nullptr) return;
  UINTN length = 0;
  while (name[length] != 0) ++length;
  while (length > 0 && name[length - 1] == u' ') name[--length] = 0;
  CHAR16 text[2 * kTextCapacity] = {};
  SPrintWide(text, std::size(text), u"%s %s ", name, size.get());
  CopyCut(name, text, kSizedNameChars);
}
