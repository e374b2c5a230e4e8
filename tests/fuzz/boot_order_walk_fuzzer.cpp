// Cuts arbitrary bytes into the NVRAM that POST meets (Boot####, Driver#### and Key#### options,
// "BootOrder", "DriverOrder", "LegacyDevOrder", "DisabledDevs", "BootFlow", "BootNext" and names
// of any characters) and runs POST's road over it: the variable cache built from the setup data,
// the enumeration of the options with the orders and legacy groups rewritten, the boot menu's list
// with each entry named and tested, and the walk over the active head of "BootOrder" up to the
// launch, where the legacy devices take their priorities. The compatibility module holds a small
// BBS table of its own, with one device of each kind.
//
// An input is a run of records: a kind byte (the row of kVariableKinds, modulo their count), a
// 16-bit number (the #### of an option, or the length of a free name), a 16-bit size and the value,
// cut where the input ends. The stored orders must afterwards name existing options, each once.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "browser/engine/form_tables.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/variable_cache.h"
#include "post/boot/boot_hot_keys.h"
#include "post/boot/boot_menu.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_groups.h"
#include "post/flow/boot_flow.h"
#include "post/flow/boot_list_walk.h"
#include "tests/fake/collation.h"
#include "tests/fake/device_path_bytes.h"
#include "tests/fuzz/fuzz_firmware.h"
#include "uefi/board_contract.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/legacy_bios.h"
#include "uefi/unicode_collation.h"

namespace {

struct VARIABLE_KIND {
  const char16_t* name;  // the whole name, or the prefix of four hexadecimal digits
  bool numbered;
  bool lower_case;
  const EFI_GUID* guid;
};

constexpr VARIABLE_KIND kVariableKinds[] = {
    {u"Boot", true, false, &kGlobalVariableGuid},
    {u"boot", true, true, &kGlobalVariableGuid},
    {u"Driver", true, false, &kGlobalVariableGuid},
    {u"Key", true, false, &kGlobalVariableGuid},
    {u"BootOrder", false, false, &kGlobalVariableGuid},
    {u"DriverOrder", false, false, &kGlobalVariableGuid},
    {kLegacyDevOrderName, false, false, &kLegacyDevOrderGuid},
    {kDisabledDevsName, false, false, &kBootManagerVariableGuid},
    {kBootFlowVariable, false, false, &kBootFlowVariableGuid},
    {u"BootNext", false, false, &kGlobalVariableGuid},
    {nullptr, false, false, &kGlobalVariableGuid},  // a name of the value's first characters
};
constexpr size_t kRecordHeaderSize = 5;
constexpr uint16_t kFreeNameChars = 64;
constexpr uint32_t kStoredAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

std::u16string OptionName(const VARIABLE_KIND& kind, uint16_t number) {
  char digits[8];
  std::snprintf(digits, sizeof(digits), kind.lower_case ? "%04x" : "%04X", number);
  std::u16string name = kind.name;
  for (const char* digit = digits; *digit != 0; ++digit) name.push_back(*digit);
  return name;
}

bool SameVariable(const FUZZ_VARIABLE& a, const FUZZ_VARIABLE& b) {
  return a.name == b.name && a.guid == b.guid;
}

// A free name: up to `number` characters (modulo kFreeNameChars) from the value's start, which
// the value then loses.
bool TakeFreeName(uint16_t number, FUZZ_VARIABLE* variable) {
  std::vector<uint8_t>& value = variable->value;
  const size_t chars = std::min<size_t>(number % kFreeNameChars, value.size() / sizeof(CHAR16));
  size_t used = 0;
  while (used < chars) {
    const auto c = static_cast<char16_t>(value[2 * used] | value[2 * used + 1] << 8);
    ++used;
    if (c == 0) break;
    variable->name.push_back(c);
  }
  value.erase(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(2 * used));
  return !variable->name.empty();
}

// A name met twice keeps its first value, as a store holds one variable of each name and GUID.
std::vector<FUZZ_VARIABLE> CutVariables(const uint8_t* data, size_t size) {
  std::vector<FUZZ_VARIABLE> variables;
  for (size_t at = 0; at + kRecordHeaderSize <= size;) {
    const VARIABLE_KIND& kind = kVariableKinds[data[at] % std::size(kVariableKinds)];
    const auto number = static_cast<uint16_t>(data[at + 1] | data[at + 2] << 8);
    const auto stated = static_cast<size_t>(data[at + 3] | data[at + 4] << 8);
    at += kRecordHeaderSize;
    const size_t taken = std::min(stated, size - at);
    FUZZ_VARIABLE variable{{}, *kind.guid, kStoredAttributes, {data + at, data + at + taken}};
    at += taken;
    if (kind.name == nullptr) {
      if (!TakeFreeName(number, &variable)) continue;
    } else {
      variable.name = kind.numbered ? OptionName(kind, number) : kind.name;
    }
    const bool known = std::any_of(variables.begin(), variables.end(), [&](const FUZZ_VARIABLE& v) {
      return SameVariable(v, variable);
    });
    if (!known) variables.push_back(std::move(variable));
  }
  return variables;
}

// The compatibility module: one device of each kind, on paths the naming and the size text read.
struct LEGACY_DEVICE_FIXTURE {
  uint16_t device_type;
  bool has_handle;
  std::vector<uint8_t> path;
};

constexpr uint32_t kPciRootHid = 0x0A0341D0;
constexpr size_t kMacNodeBody = 33;

std::vector<uint8_t> SataPath(uint8_t port) {
  return DevicePathBuilder()
      .Acpi(kPciRootHid, 0)
      .Pci(0x1F, 2)
      .Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, {port, 0, 0xFF, 0xFF, 0, 0})
      .Build();
}

const std::vector<LEGACY_DEVICE_FIXTURE>& LegacyDevices() {
  static const std::vector<LEGACY_DEVICE_FIXTURE> devices = [] {
    std::vector<uint8_t> mac(kMacNodeBody, 0);
    mac[0] = 0x52;
    mac[5] = 0x01;
    mac[32] = 1;  // Ethernet
    return std::vector<LEGACY_DEVICE_FIXTURE>{
        {BBS_TYPE_FLOPPY, false, {}},
        {BBS_TYPE_HARDDRIVE, true, SataPath(0)},
        {BBS_TYPE_HARDDRIVE, true, SataPath(1)},
        {BBS_TYPE_CDROM, true,
         DevicePathBuilder()
             .Acpi(kPciRootHid, 0)
             .Pci(0x1F, 1)
             .Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, {1, 0, 0, 0})
             .Build()},
        {BBS_TYPE_USB, true,
         DevicePathBuilder()
             .Acpi(kPciRootHid, 0)
             .Pci(0x14, 0)
             .Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, {3, 0})
             .Build()},
        {BBS_TYPE_EMBEDDED_NETWORK, true,
         DevicePathBuilder()
             .Acpi(kPciRootHid, 0)
             .Pci(0x19, 0)
             .Node(MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, mac)
             .Build()},
        {BBS_TYPE_BEV, false, {}},
        {BBS_TYPE_HARDDRIVE, false, {}},
    };
  }();
  return devices;
}

// A handle is the address of its device's fixture.
EFI_HANDLE HandleOf(const LEGACY_DEVICE_FIXTURE& device) {
  return const_cast<LEGACY_DEVICE_FIXTURE*>(&device);
}

std::vector<BBS_TABLE> gBbsTable;
HDD_INFO gHddInfo;

// A fresh table each input: the walk writes the devices' priorities into it.
void ResetBbsTable() {
  const std::vector<LEGACY_DEVICE_FIXTURE>& devices = LegacyDevices();
  gBbsTable.assign(devices.size(), BBS_TABLE{});
  for (size_t i = 0; i < devices.size(); ++i) {
    gBbsTable[i].boot_priority = kBbsUnprioritized;
    gBbsTable[i].device_type = devices[i].device_type;
    if (!devices[i].has_handle) continue;
    const auto handle = reinterpret_cast<uintptr_t>(HandleOf(devices[i]));
    gBbsTable[i].ibv1 = static_cast<uint32_t>(handle);
    gBbsTable[i].ibv2 = static_cast<uint32_t>(static_cast<uint64_t>(handle) >> 32);
  }
  gHddInfo = {};
  constexpr size_t kSataCapabilitiesByte = 2 * 76;
  gHddInfo.identify_master[kSataCapabilitiesByte] = 0x06;  // a SATA drive on channel 0
}

EFI_STATUS EFIAPI GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, uint16_t* hdd_count, HDD_INFO** hdd_info,
                             uint16_t* bbs_count, BBS_TABLE** bbs_table) {
  *hdd_count = 1;
  *hdd_info = &gHddInfo;
  *bbs_count = static_cast<uint16_t>(gBbsTable.size());
  *bbs_table = gBbsTable.data();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL*, BBS_BBS_DEVICE_PATH*, uint32_t, void*) {
  return EFI_DEVICE_ERROR;
}

EFI_LEGACY_BIOS_PROTOCOL gLegacyBiosFixture = [] {
  EFI_LEGACY_BIOS_PROTOCOL protocol = {};
  protocol.get_bbs_info = GetBbsInfo;
  protocol.legacy_boot = LegacyBoot;
  return protocol;
}();
EFI_UNICODE_COLLATION_PROTOCOL gCollation = [] {
  EFI_UNICODE_COLLATION_PROTOCOL collation = {};
  collation.metai_match = FakeMetaiMatch;
  return collation;
}();

EFI_STATUS EFIAPI LocateProtocol(const EFI_GUID* guid, void*, void** interface) {
  *interface = nullptr;
  if (*guid == kUnicodeCollation2ProtocolGuid) *interface = &gCollation;
  if (*guid == kLegacyBiosProtocolGuid) *interface = &gLegacyBiosFixture;
  return *interface != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE handle, const EFI_GUID* guid, void** interface) {
  *interface = nullptr;
  if (*guid != kDevicePathProtocolGuid) return EFI_UNSUPPORTED;
  for (const LEGACY_DEVICE_FIXTURE& device : LegacyDevices()) {
    if (device.has_handle && HandleOf(device) == handle) {
      *interface = const_cast<uint8_t*>(device.path.data());
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}

std::vector<uint16_t> StoredOrder(const CHAR16* name) {
  const FUZZ_VARIABLE* order = FindFuzzVariable(name, kGlobalVariableGuid);
  std::vector<uint16_t> numbers;
  if (order == nullptr) return numbers;
  numbers.resize(order->value.size() / sizeof(uint16_t));
  if (!numbers.empty()) std::memcpy(numbers.data(), order->value.data(), numbers.size() * 2);
  return numbers;
}

// A rewritten order names options of its table, each once.
void CheckOrder(const CHAR16* name, BOOT_OPTION* (*find)(uint16_t)) {
  const std::vector<uint16_t> order = StoredOrder(name);
  for (size_t i = 0; i < order.size(); ++i) {
    if (find(order[i]) == nullptr) __builtin_trap();
    if (std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i), order[i]) !=
        order.begin() + static_cast<std::ptrdiff_t>(i)) {
      __builtin_trap();
    }
  }
}

// The boot menu: every entry of the flattened list named and tested both ways, every option's name.
void ListBootMenu() {
  if (BuildBootMenuList() != EFI_SUCCESS) return;
  volatile UINTN sink = 0;
  const uint16_t entries = CountBootListEntries();
  for (uint16_t entry = 0; entry <= entries; ++entry) {
    const CHAR16* name = GetBootListEntryName(entry);
    if (name != nullptr) sink = sink + name[0];
    sink = sink + IsBootListEntryDisabled(entry, false) + IsBootListEntryDisabled(entry, true);
  }
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    const CHAR16* name = GetBootOptionName(gBootOptions[i]);
    if (name != nullptr) sink = sink + name[0];
  }
}

// The boot road up to each launch: the active head of "BootOrder", each option that can boot
// with the rest of the order behind it, and each legacy device as the boot menu promotes it when
// the entries before it came back. A launch is a step of its own: between two, a boot was tried.
void WalkBootOrder() {
  std::vector<uint16_t> order = StoredOrder(kBootOrderVariable);
  const FUZZ_VARIABLE* legacy = FindFuzzVariable(kLegacyDevOrderName, kLegacyDevOrderGuid);
  const std::vector<uint8_t> legacy_order =
      legacy != nullptr ? legacy->value : std::vector<uint8_t>{};
  size_t head = 0;
  while (head < order.size()) {
    const BOOT_OPTION* option = FindBootOption(order[head]);
    if (option == nullptr || (option->attributes & LOAD_OPTION_ACTIVE) == 0) break;
    ++head;
  }
  for (size_t i = 0; i < head; ++i) {
    const CStepTimeLimit launch;
    const BOOT_OPTION* option = FindBootOption(order[i]);
    if (IsLegacyBootOption(*option) &&
        !LegacyGroupCanBoot(legacy_order.data(), legacy_order.size(), option->group_offset)) {
      continue;
    }
    SetBbsPriorities(*option, order.data() + i, order.size() - i);
  }
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    const BOOT_OPTION& option = gBootOptions[i];
    if (!IsLegacyBootOption(option)) continue;
    for (UINTN device = 0; device < option.device_count; ++device) {
      const CStepTimeLimit launch;
      PromoteLegacyDevice(option, device);
    }
  }
}

// The setup data of one input, which the engine's tables point into until ReleasePost.
std::vector<uint8_t> gSetupData;

void ReleasePost() {
  FreeAndNull(&gBootMenuEntries);
  gBootMenuEntryCount = 0;
  ClearBootHotKeys();
  FreeBootOptions();
  ReleaseFormTables();
  FreeVariableCache();
  UnloadSetupData();
  gSetupData.clear();
  ForgetFuzzPackageList();
  ForgetFuzzVariable();
}

// POST up to the boot menu is one step; each launch after it is one more.
bool ListOptions(const uint8_t* data, size_t size) {
  const CStepTimeLimit limit;
  UseFuzzFirmware();
  gBootServices->locate_protocol = LocateProtocol;
  gBootServices->handle_protocol = HandleProtocol;
  ResetBbsTable();
  UseFuzzVariables(CutVariables(data, size));
  UseFuzzPackageList({});  // a database that holds no driver's forms
  if (!UseBuiltSetupData(FOYER_SETUP_DATA, &gSetupData)) {
    std::fprintf(stderr, "the built setup data (%s) is missing or not sound\n", FOYER_SETUP_DATA);
    std::abort();
  }
  if (RegisterFormsPackages() != EFI_SUCCESS || BuildVariableCache(nullptr) != EFI_SUCCESS)
    return false;
  const FUZZ_VARIABLE* flow = FindFuzzVariable(kBootFlowVariable, kBootFlowVariableGuid);
  const bool first_option_flow = flow != nullptr && flow->value.size() == sizeof(uint32_t) &&
                                 flow->value[0] == FIRST_OPTION_BOOT_FLOW && flow->value[1] == 0 &&
                                 flow->value[2] == 0 && flow->value[3] == 0;
  if (EnumerateBootOptions() == EFI_SUCCESS && !first_option_flow) {
    CheckOrder(kBootOrderVariable, FindBootOption);
    CheckOrder(kDriverOrderVariable, FindDriverOption);
  }
  ListBootMenu();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ListOptions(data, size)) WalkBootOrder();
  ReleasePost();
  return 0;
}
