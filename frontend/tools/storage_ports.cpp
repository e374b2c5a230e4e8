#include "frontend/tools/storage_ports.h"

#include <array>
#include <span>
#include <string>

#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/wide_print.h"
#include "frontend/tools/token_texts.h"
#include "platform/hardware.h"
#include "uefi/board_info.h"
#include "uefi/device_path.h"
#include "uefi/disk_info.h"
#include "uefi/pci_root_bridge_io.h"

namespace {

constexpr const CHAR16* kGrey = u"\x1B[;37;m";
constexpr const CHAR16* kWhite = u"\x1B[;45;m";

// The processor's signature: family and model in the extended leaf, and its package.
constexpr uint32_t kExtendedSignatureLeaf = 0x80000001;
constexpr uint32_t kSignatureMask = 0x0FFF0F00;
constexpr uint32_t kPackageShift = 28;
constexpr uint32_t kDesktopPackage = 2;

struct PCI_FUNCTION {
  uint8_t device;
  uint8_t function;
  friend constexpr bool operator==(PCI_FUNCTION, PCI_FUNCTION) = default;
};

// Where a processor family keeps its own SATA controller and the link to the chipset. The first
// PCI node of a disk's path is one of these.
struct PROCESSOR_FAMILY {
  uint32_t signature;
  PCI_FUNCTION cpu_node;  // the controller itself, or the bridge in front of it
  bool cpu_node_is_bridge;
  PCI_FUNCTION controller_behind;  // the controller on the bridge's secondary bus
  PCI_FUNCTION chipset_bridge;
  uint32_t m2_port;  // the port of the processor's controller that is the M.2 slot
};
constexpr PROCESSOR_FAMILY kFamilies[] = {
    {0x660F00, {17, 0}, false, {17, 0}, {2, 4}, 1},
    {0x800F00, {8, 1}, true, {0, 2}, {1, 3}, 3},
    {0x810F00, {8, 2}, true, {0, 0}, {1, 2}, 1},
};

// The chipset's SATA function and the identities that make it the chipset's own.
constexpr PCI_FUNCTION kChipsetSata = {0, 1};
constexpr uint32_t kChipsetSataIds[] = {0x43B51022, 0x43B61022, 0x43B71022,
                                        0x43B81022, 0x43C81022, 0x43BD1022};
constexpr uint32_t kKnownChipsetIds[] = {0x43B01022, 0x43B11022, 0x43B21022, 0x43B31022,
                                         0x43C61022};
// The chipset's general-purpose bridge for each port index the board reports.
constexpr PCI_FUNCTION kChipsetPortBridges[] = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {1, 1}};

constexpr uint8_t kMassStorageClass = 0x01;
constexpr uint8_t kIdeSubclass = 0x01;
constexpr uint8_t kSataSubclass = 0x06;
constexpr uint8_t kNvmeSubclass = 0x08;
constexpr uint8_t kPciIdOffset = 0x00;
constexpr uint8_t kPciClassOffset = 0x0B;
// Bridges to follow from bus 0 to a disk's controller; deeper paths are not walked.
constexpr UINTN kMaxPciNodes = 8;

// IDE: an IDE function 5 serves the second set of ports.
constexpr uint8_t kSecondIdeFunction = 5;
constexpr uint32_t kSecondIdePorts = 4;
// AHCI ports of the chipset's controller, numbered as the board's connectors are.
constexpr uint32_t kChipsetConnectorOfChannel[] = {1, 2, 5, 6, 3, 4, 7, 8};

// Identify data, in 16-bit words.
constexpr size_t kIdentifyGeneralWord = 0;
constexpr uint16_t kIdentifyPacketDevice = 0x8000;
constexpr size_t kIdentifyModelWord = 27;
constexpr size_t kIdentifyModelBytes = 40;
constexpr size_t kIdentifySectors28Word = 60;
constexpr size_t kIdentifyCommandSetWord = 83;
constexpr uint16_t kIdentify48BitAddressing = 1u << 10;
constexpr size_t kIdentifySectors48Word = 100;
constexpr size_t kIdentifySectorSizeWord = 106;
constexpr uint16_t kSectorSizeValid = 1u << 14;
constexpr uint16_t kSectorSizeInvalid = 1u << 15;
constexpr uint16_t kLongLogicalSectors = 1u << 12;
constexpr size_t kIdentifyLogicalSectorWords = 117;
constexpr uint64_t kDefaultSectorBytes = 512;
constexpr uint64_t kBytesPerGigabyte = 1000000000;
constexpr uint64_t kBytesPerTenthGigabyte = 100000000;

std::array<std::array<CHAR16, kStorageTextCharacters>, kStoragePorts> gStorageTexts;
// A port without a disk says so in the language shown when its line is read, not at entry.
std::array<bool, kStoragePorts> gPortHasDisk = {};

std::u16string PortLabel(UINTN port) {
  CHAR16 label[kStorageTextCharacters] = {};
  if (port == kM2Entry) {
    SPrintWide(label, kStorageTextCharacters, u"M.2: ");
  } else {
    SPrintWide(label, kStorageTextCharacters, u"SATA6G_%d: ", port + 1);
  }
  return label;
}

void WritePortText(UINTN port, const std::u16string& value) {
  SPrintWide(gStorageTexts[port].data(), kStorageTextCharacters, u"%s%s%s%s", kGrey,
             PortLabel(port).c_str(), kWhite, value.c_str());
}

const PROCESSOR_FAMILY* RecogniseProcessor() {
  const CPUID_REGISTERS leaf = CPUID(kExtendedSignatureLeaf);
  if ((leaf.ebx >> kPackageShift) != kDesktopPackage) return nullptr;
  for (const PROCESSOR_FAMILY& family : kFamilies) {
    if ((leaf.eax & kSignatureMask) == family.signature) return &family;
  }
  return nullptr;
}

template <typename T>
bool Contains(std::span<const T> values, T value) {
  for (const T& candidate : values) {
    if (candidate == value) return true;
  }
  return false;
}

// Configuration reads through the host bridge.
class PciConfig {
 public:
  explicit PciConfig(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge) : bridge_(bridge) {}
  uint8_t Read8(uint8_t bus, PCI_FUNCTION at, uint8_t offset) const {
    uint8_t value = 0xFF;
    Read(EfiPciWidthUint8, bus, at, offset, &value);
    return value;
  }
  uint32_t Read32(uint8_t bus, PCI_FUNCTION at, uint8_t offset) const {
    uint32_t value = 0xFFFFFFFF;
    Read(EfiPciWidthUint32, bus, at, offset, &value);
    return value;
  }

 private:
  void Read(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH width, uint8_t bus, PCI_FUNCTION at,
            uint8_t offset, void* value) const {
    bridge_->pci.read(bridge_, width, EfiPciAddress(bus, at.device, at.function, offset), 1, value);
  }
  EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL* bridge_;
};

// The PCI nodes of a disk's path, from the root down.
struct PCI_PATH {
  std::array<PCI_FUNCTION, kMaxPciNodes> nodes;
  UINTN count = 0;
};

std::optional<PCI_PATH> PciNodesOf(EFI_HANDLE disk) {
  void* interface = nullptr;
  if (gBootServices->handle_protocol(disk, &kDevicePathProtocolGuid, &interface) != EFI_SUCCESS ||
      interface == nullptr) {
    return std::nullopt;
  }
  const auto* path = static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(interface);
  const ByteSpan bytes(reinterpret_cast<const uint8_t*>(path), MeasureDevicePath(path));
  if (!IsValidDevicePath(bytes)) return std::nullopt;
  PCI_PATH pci;
  ByteReader reader(bytes);
  while (!reader.AtEnd()) {
    const uint8_t type = reader.Le8();
    const uint8_t subtype = reader.Le8();
    const uint16_t length = reader.Le16();
    ByteReader body(reader.Bytes(length - kDevicePathNodeHeaderSize));
    if (reader.Failed() || type == END_DEVICE_PATH_TYPE) break;
    if (type != HARDWARE_DEVICE_PATH || subtype != HW_PCI_DP) continue;
    if (pci.count == kMaxPciNodes) return std::nullopt;
    const uint8_t function = body.Le8();
    const uint8_t device = body.Le8();
    if (body.Failed()) return std::nullopt;
    pci.nodes[pci.count++] = {device, function};
  }
  if (pci.count == 0) return std::nullopt;
  return pci;
}

// The bus of the path's last node: each bridge before it leads to its secondary bus.
uint8_t BusOfLastNode(const PciConfig& config, const PCI_PATH& path) {
  uint8_t bus = 0;
  for (UINTN i = 0; i + 1 < path.count; ++i) {
    bus = config.Read8(bus, path.nodes[i], kPciSecondaryBusOffset);
  }
  return bus;
}

enum class DiskVerdict { kKeep, kSkip, kStopWalk };

// Where a disk's controller sits and whether it runs in IDE mode.
struct CONTROLLER_MODE {
  DiskVerdict verdict = DiskVerdict::kSkip;
  bool ide = false;
};

CONTROLLER_MODE ChipsetControllerMode(const PciConfig& config, const PCI_PATH& path) {
  const uint8_t bus = BusOfLastNode(config, path);
  const PCI_FUNCTION controller = path.nodes[path.count - 1];
  const uint8_t base_class = config.Read8(bus, controller, kPciClassOffset);
  const uint8_t subclass = config.Read8(bus, controller, kPciSubclassOffset);
  const bool own_sata =
      controller == kChipsetSata &&
      Contains<uint32_t>(kChipsetSataIds, config.Read32(bus, controller, kPciIdOffset));
  // Another maker's AHCI or NVMe card in a chipset slot is no SATA port of the board.
  if (base_class == kMassStorageClass && (subclass == kSataSubclass || subclass == kNvmeSubclass) &&
      !own_sata) {
    return {};
  }
  void* interface = nullptr;
  if (gBootServices->locate_protocol(&kStoragePortProtocolGuid, nullptr, &interface) !=
          EFI_SUCCESS ||
      interface == nullptr) {
    return {DiskVerdict::kStopWalk};
  }
  const STORAGE_PORT_RECORD* record = static_cast<STORAGE_PORT_PROTOCOL*>(interface)->record;
  if (record == nullptr || record->port_index >= std::size(kChipsetPortBridges) ||
      !Contains<uint32_t>(kKnownChipsetIds, record->chipset_id)) {
    return {DiskVerdict::kStopWalk};
  }
  const uint8_t sata_bus =
      config.Read8(0, kChipsetPortBridges[record->port_index], kPciSecondaryBusOffset);
  return {DiskVerdict::kKeep,
          config.Read8(sata_bus, kChipsetSata, kPciSubclassOffset) == kIdeSubclass};
}

CONTROLLER_MODE ProcessorControllerMode(const PciConfig& config, const PROCESSOR_FAMILY& family) {
  uint8_t bus = 0;
  PCI_FUNCTION controller = family.cpu_node;
  if (family.cpu_node_is_bridge) {
    bus = config.Read8(0, family.cpu_node, kPciSecondaryBusOffset);
    controller = family.controller_behind;
  }
  return {DiskVerdict::kKeep, config.Read8(bus, controller, kPciSubclassOffset) == kIdeSubclass};
}

// The line of the disk at (channel, device), or nothing for a port without a line.
std::optional<UINTN> PortEntry(const PROCESSOR_FAMILY& family, bool behind_chipset, bool ide,
                               PCI_FUNCTION first_node, uint32_t channel, uint32_t device) {
  uint32_t port = 0;
  if (ide) {
    port = device + 2 * channel;
    // The second channel's master is wired as the second connector, the first one's slave as the
    // third.
    if (port == 1 || port == 2) port = 3 - port;
    if (first_node.function == kSecondIdeFunction) port += kSecondIdePorts;
  } else {
    port = channel;
    if (behind_chipset) {
      if (port >= std::size(kChipsetConnectorOfChannel)) return std::nullopt;
      port = kChipsetConnectorOfChannel[port] - 1;
    } else if (port == family.m2_port) {
      port = kM2Entry;
    }
  }
  if (port >= kStoragePorts) return std::nullopt;
  return port;
}

// The disk's identify data, read into `data`.
bool Identify(EFI_DISK_INFO_PROTOCOL* disk, std::array<uint8_t, kAtaIdentifyDataSize>* data) {
  if (disk->identify == nullptr) return false;
  uint32_t size = kAtaIdentifyDataSize;
  return disk->identify(disk, data->data(), &size) == EFI_SUCCESS && size == kAtaIdentifyDataSize;
}

void PlaceDisk(EFI_HANDLE handle, const PROCESSOR_FAMILY& family, const PciConfig& config,
               bool* stop) {
  void* interface = nullptr;
  if (gBootServices->handle_protocol(handle, &kDiskInfoProtocolGuid, &interface) != EFI_SUCCESS ||
      interface == nullptr) {
    return;
  }
  auto* disk = static_cast<EFI_DISK_INFO_PROTOCOL*>(interface);
  const std::optional<PCI_PATH> path = PciNodesOf(handle);
  if (!path) return;
  const PCI_FUNCTION first = path->nodes[0];
  const bool behind_chipset = first == family.chipset_bridge;
  if (!behind_chipset && first != family.cpu_node) return;
  const CONTROLLER_MODE mode = behind_chipset ? ChipsetControllerMode(config, *path)
                                              : ProcessorControllerMode(config, family);
  if (mode.verdict == DiskVerdict::kStopWalk) *stop = true;
  if (mode.verdict != DiskVerdict::kKeep) return;
  uint32_t channel = 0;
  uint32_t device = 0;
  if (disk->which_ide == nullptr || disk->which_ide(disk, &channel, &device) != EFI_SUCCESS) {
    return;
  }
  const std::optional<UINTN> port =
      PortEntry(family, behind_chipset, mode.ide, first, channel, device);
  if (!port) return;
  std::array<uint8_t, kAtaIdentifyDataSize> identify = {};
  if (!Identify(disk, &identify)) return;
  if (const auto text = DescribeIdentifyData(identify)) {
    WritePortText(*port, *text);
    gPortHasDisk[*port] = true;
  }
}

}  // namespace

std::optional<std::u16string> DescribeIdentifyData(ByteSpan identify) {
  if (identify.size() < kAtaIdentifyDataSize) return std::nullopt;
  auto word = [&](size_t index) -> uint16_t {
    return static_cast<uint16_t>(identify[2 * index] | (identify[2 * index + 1] << 8));
  };
  std::u16string model;
  for (size_t i = 0; i < kIdentifyModelBytes; ++i) {
    // ATA strings hold two characters a word, the first in the high byte.
    model.push_back(identify[2 * kIdentifyModelWord + (i ^ 1)]);
  }
  while (!model.empty() && (model.back() == u' ' || model.back() == 0)) model.pop_back();
  CHAR16 text[kStorageTextCharacters] = {};
  if ((word(kIdentifyGeneralWord) & kIdentifyPacketDevice) != 0) {
    SPrintWide(text, kStorageTextCharacters, u"%s ATAPI", model.c_str());
    return text;
  }
  uint64_t sectors = 0;
  uint64_t sector_bytes = kDefaultSectorBytes;
  if ((word(kIdentifyCommandSetWord) & kIdentify48BitAddressing) != 0) {
    for (size_t i = 4; i-- > 0;) sectors = (sectors << 16) | word(kIdentifySectors48Word + i);
    const uint16_t sector_size = word(kIdentifySectorSizeWord);
    if ((sector_size & (kSectorSizeValid | kSectorSizeInvalid)) == kSectorSizeValid &&
        (sector_size & kLongLogicalSectors) != 0) {
      sector_bytes = 2 * ((uint64_t{word(kIdentifyLogicalSectorWords + 1)} << 16) |
                          word(kIdentifyLogicalSectorWords));
    }
  } else {
    sectors = (uint64_t{word(kIdentifySectors28Word + 1)} << 16) | word(kIdentifySectors28Word);
  }
  const uint64_t bytes = sectors * sector_bytes;
  SPrintWide(text, kStorageTextCharacters, u"%s (%d.%dGB)", model.c_str(),
             bytes / kBytesPerGigabyte, (bytes % kBytesPerGigabyte) / kBytesPerTenthGigabyte);
  return text;
}

EFI_STATUS GetStorageDeviceText() {
  const std::u16string none = NotAvailableText();
  for (UINTN port = 0; port < kStoragePorts; ++port) WritePortText(port, none);
  gPortHasDisk.fill(false);
  const PROCESSOR_FAMILY* family = RecogniseProcessor();
  if (family == nullptr) return EFI_UNSUPPORTED;
  void* bridge = nullptr;
  if (gBootServices->locate_protocol(&kPciRootBridgeIoProtocolGuid, nullptr, &bridge) !=
          EFI_SUCCESS ||
      bridge == nullptr) {
    return EFI_NOT_FOUND;
  }
  const PciConfig config(static_cast<EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*>(bridge));
  EFI_HANDLE* handles = nullptr;
  UINTN count = 0;
  if (gBootServices->locate_handle_buffer(ByProtocol, &kDiskInfoProtocolGuid, nullptr, &count,
                                          &handles) != EFI_SUCCESS) {
    return EFI_SUCCESS;
  }
  bool stop = false;
  for (UINTN i = 0; i < count && !stop; ++i) PlaceDisk(handles[i], *family, config, &stop);
  gBootServices->free_pool(handles);
  return EFI_SUCCESS;
}

EFI_STATUS GetSataPortText(UINTN port, const CHAR16** text) {
  if (port < kStoragePorts && !gPortHasDisk[port]) WritePortText(port, NotAvailableText());
  if (text != nullptr) *text = port < kStoragePorts ? gStorageTexts[port].data() : nullptr;
  return EFI_SUCCESS;
}
