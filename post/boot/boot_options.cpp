#include "post/boot/boot_options.h"

#include <algorithm>
#include <cstring>

#include "browser/engine/protocol_event.h"
#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_print.h"
#include "browser/lib/wide_string.h"
#include "post/boot/boot_hot_keys.h"
#include "post/boot/boot_order_cache.h"
#include "post/boot/display_names.h"
#include "post/boot/legacy_groups.h"
#include "post/boot/load_option.h"
#include "post/boot/variable_names.h"
#include "post/flow/boot_flow.h"
#include "uefi/block_io.h"
#include "uefi/global_variable.h"

uint16_t* gDeletedBootOptions = nullptr;
UINTN gDeletedBootOptionCount = 0;
uint16_t* gDeletedDriverOptions = nullptr;
UINTN gDeletedDriverOptionCount = 0;

namespace {

constexpr UINTN kOptionTableGrowth = 10;
constexpr uint32_t kOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr uint32_t kCountAttributes = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr UINTN kBootOptionNameChars = 9;
constexpr UINTN kSizeTextChars = 32;
constexpr uint32_t kUnknownBlockSize = 0xFFFF;
constexpr unsigned kMebibyteShift = 20;
constexpr uint8_t kVendorLegacyDiskSubtype = 0x09;

struct OPTION_TABLE {
  BOOT_OPTION** records;
  UINTN* count;
  UINTN capacity;
};

OPTION_TABLE gBootTable = {&gBootOptions, &gBootOptionCount, 0};
OPTION_TABLE gDriverTable = {&gDriverOptions, &gDriverOptionCount, 0};

void ReleaseRecord(BOOT_OPTION& option) {
  FreeAndNull(&option.description);
  FreeAndNull(&option.device_path);
  FreeAndNull(&option.optional_data);
  FreeAndNull(&option.devices);
}

void ClearTable(OPTION_TABLE& table) {
  for (UINTN i = 0; i < *table.count; ++i) ReleaseRecord((*table.records)[i]);
  FreeAndNull(table.records);
  *table.count = 0;
  table.capacity = 0;
}

BOOT_OPTION* AppendRecord(OPTION_TABLE& table) {
  if (*table.count == table.capacity) {
    const UINTN capacity = table.capacity + kOptionTableGrowth;
    void* grown = ReallocPool(*table.records, table.capacity * sizeof(BOOT_OPTION),
                              capacity * sizeof(BOOT_OPTION));
    if (grown == nullptr) return nullptr;
    *table.records = static_cast<BOOT_OPTION*>(grown);
    table.capacity = capacity;
  }
  BOOT_OPTION* record = &(*table.records)[(*table.count)++];
  *record = {};
  return record;
}

void TrimTable(OPTION_TABLE& table) {
  if (*table.count == table.capacity) return;
  if (*table.count == 0) {
    ClearTable(table);
    return;
  }
  void* trimmed = ReallocPool(*table.records, table.capacity * sizeof(BOOT_OPTION),
                              *table.count * sizeof(BOOT_OPTION));
  if (trimmed == nullptr) return;
  *table.records = static_cast<BOOT_OPTION*>(trimmed);
  table.capacity = *table.count;
}

BOOT_OPTION* FindIn(BOOT_OPTION* table, UINTN count, uint16_t number) {
  for (UINTN i = 0; i < count; ++i) {
    if (table[i].number == number) return &table[i];
  }
  return nullptr;
}

template <typename T>
T* CopyBytes(ByteSpan bytes, UINTN extra) {
  auto* copy = static_cast<uint8_t*>(AllocZeroedBuffer(bytes.size() + extra));
  if (copy != nullptr && !bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return reinterpret_cast<T*>(copy);
}

void RemoveTrailingBlanks(CHAR16* text) {
  UINTN length = WideLength(text);
  while (length > 0 && text[length - 1] == u' ') text[--length] = 0;
}

void AppendSizeSuffix(BOOT_OPTION& option) {
  PoolPtr<CHAR16> suffix(GetDeviceSizeSuffix(option.device_path));
  if (suffix == nullptr || option.description == nullptr) return;
  RemoveTrailingBlanks(option.description);
  const UINTN chars = WideLength(option.description) + WideLength(suffix.get()) + 1;
  auto* joined = static_cast<CHAR16*>(AllocZeroedBuffer(chars * sizeof(CHAR16)));
  if (joined == nullptr) return;
  AppendString(joined, chars, option.description);
  AppendString(joined, chars, suffix.get());
  FreeAndNull(&option.description);
  option.description = joined;
}

// Reads one load option into its table; EFI_UNSUPPORTED only when the table cannot grow.
EFI_STATUS AddLoadOption(OPTION_TABLE& table, const CHAR16* name, uint16_t number,
                         bool boot_option) {
  // A number listed twice (under another GUID, or in another letter case) keeps its first record.
  if (FindIn(*table.records, *table.count, number) != nullptr) return EFI_SUCCESS;
  UINTN size = 0;
  PoolPtr<uint8_t> variable(
      static_cast<uint8_t*>(ReadNvramVariable(name, &kGlobalVariableGuid, nullptr, &size)));
  if (variable == nullptr) return EFI_SUCCESS;
  const std::optional<LOAD_OPTION_VIEW> view = ParseLoadOption(ByteSpan(variable.get(), size));
  if (!view.has_value()) return EFI_SUCCESS;
  BOOT_OPTION* record = AppendRecord(table);
  if (record == nullptr) return EFI_UNSUPPORTED;
  record->number = number;
  record->attributes = view->attributes;
  record->description = CopyBytes<CHAR16>(view->description, sizeof(CHAR16));
  record->device_path = CopyBytes<EFI_DEVICE_PATH_PROTOCOL>(view->file_path_list, 0);
  record->device_path_size = record->device_path != nullptr ? view->file_path_list.size() : 0;
  if (!view->optional_data.empty()) {
    record->optional_data = CopyBytes<uint8_t>(view->optional_data, 0);
    if (record->optional_data != nullptr) record->optional_data_size = view->optional_data.size();
  }
  if (boot_option) AppendSizeSuffix(*record);
  return EFI_SUCCESS;
}

struct ENUMERATION {
  EFI_UNICODE_COLLATION_PROTOCOL* collation;
  EFI_STATUS status;
};

void VisitName(ENUMERATION& enumeration, const CHAR16* name) {
  if (EFI_ERROR(enumeration.status)) return;
  uint16_t number = 0;
  switch (ClassifyOptionName(enumeration.collation, name, &number)) {
    case kBootOptionName:
      enumeration.status = AddLoadOption(gBootTable, name, number, true);
      break;
    case kDriverOptionName:
      enumeration.status = AddLoadOption(gDriverTable, name, number, false);
      break;
    case kKeyOptionName:
      AddHotKeyFromVariable(name);
      break;
    case kNotAnOptionName:
      break;
  }
}

uint16_t ChoosePlaceholder(const BOOT_OPTION* table, UINTN count) {
  uint16_t placeholder = kHighestOptionNumber;
  for (bool taken = true; taken;) {
    taken = FindIn(const_cast<BOOT_OPTION*>(table), count, placeholder) != nullptr;
    if (taken) --placeholder;
  }
  return placeholder;
}

uint32_t ReadBootFlow() {
  uint32_t flow = kNormalBootFlow;
  UINTN size = sizeof(flow);
  if (gRuntimeServices->get_variable(kBootFlowVariable, &kBootFlowVariableGuid, nullptr, &size,
                                     &flow) != EFI_SUCCESS ||
      size != sizeof(flow))
    return kNormalBootFlow;
  return flow;
}

// In boot flow 7 only the first "BootOrder" option is read; a missing or empty order reads none.
void EnumerateFirstBootOption(ENUMERATION& enumeration) {
  UINTN size = 0;
  PoolPtr<uint8_t> order = CopyCachedSlot(kBootOrderSlot, &size);
  if (order == nullptr)
    order.reset(static_cast<uint8_t*>(
        ReadNvramVariable(kBootOrderVariable, &kGlobalVariableGuid, nullptr, &size)));
  if (order == nullptr || size < sizeof(uint16_t)) return;
  uint16_t first = 0;
  std::memcpy(&first, order.get(), sizeof(first));
  CHAR16 name[kBootOptionNameChars];
  SPrintWide(name, kBootOptionNameChars, u"Boot%04X", first);
  VisitName(enumeration, name);
}

bool Contains(const uint16_t* list, UINTN count, uint16_t number) {
  for (UINTN i = 0; i < count; ++i) {
    if (list[i] == number) return true;
  }
  return false;
}

// Active options in stored order, then active options the order lacks, then inactive ones.
UINTN BuildOrder(const OPTION_TABLE& table, const CHAR16* order_name, uint16_t* list) {
  const BOOT_OPTION* records = *table.records;
  const UINTN count = *table.count;
  UINTN size = 0;
  PoolPtr<uint8_t> stored(
      static_cast<uint8_t*>(ReadNvramVariable(order_name, &kGlobalVariableGuid, nullptr, &size)));
  UINTN used = 0;
  for (UINTN i = 0; stored != nullptr && i < size / sizeof(uint16_t); ++i) {
    uint16_t number = 0;
    std::memcpy(&number, stored.get() + i * sizeof(uint16_t), sizeof(number));
    const BOOT_OPTION* option = FindIn(const_cast<BOOT_OPTION*>(records), count, number);
    if (option != nullptr && (option->attributes & LOAD_OPTION_ACTIVE) != 0 &&
        !Contains(list, used, number))
      list[used++] = number;
  }
  for (const bool active : {true, false}) {
    for (UINTN i = 0; i < count; ++i) {
      const bool is_active = (records[i].attributes & LOAD_OPTION_ACTIVE) != 0;
      if (is_active == active && !Contains(list, used, records[i].number))
        list[used++] = records[i].number;
    }
  }
  return used;
}

void WriteCount(const CHAR16* name, const EFI_GUID& guid, uint16_t count) {
  gRuntimeServices->set_variable(name, &guid, kCountAttributes, sizeof(count), &count);
}

void InitOrder(const OPTION_TABLE& table, const CHAR16* order_name, bool driver_options) {
  const UINTN count = *table.count;
  PoolPtr<uint16_t> list = AllocateZeroedPool<uint16_t>((count + 1) * sizeof(uint16_t));
  if (list == nullptr) return;
  const UINTN used = BuildOrder(table, order_name, list.get());
  MoveHiddenOptionsBack(list.get(), used, driver_options);
  gRuntimeServices->set_variable(order_name, &kGlobalVariableGuid, kOrderAttributes,
                                 used * sizeof(uint16_t), list.get());
}

BOOT_OPTION* EntryOption(UINTN entry, UINTN* position) {
  UINTN first = 0;
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    BOOT_OPTION& option = gBootOptions[i];
    const UINTN entries = IsLegacyBootOption(option) ? option.device_count : 1;
    if (entry < first + entries) {
      *position = entry - first;
      return &option;
    }
    first += entries;
  }
  return nullptr;
}

uint16_t Le16At(ByteSpan bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// The rows of a boot list ask this one by one, so the cached orders are read in place.
bool IsBootOptionDisabled(const BOOT_OPTION& option, bool check_cached_order) {
  if (!check_cached_order) return (option.attributes & LOAD_OPTION_ACTIVE) == 0;
  const ByteSpan order = CachedSlotBytes(kBootOrderSlot);
  if (order.empty()) return true;
  const UINTN entries = order.size() / sizeof(uint16_t);
  for (UINTN i = 0; i < entries && i < gBootOptionCount; ++i) {
    if (Le16At(order, i * sizeof(uint16_t)) == option.number) return false;
  }
  return true;
}

bool IsLegacyDeviceDisabled(const BOOT_OPTION& option, UINTN position, bool check_cached_order) {
  constexpr UINTN kGroupHeaderSize = 6;  // Device type, length
  constexpr UINTN kGroupLengthOffset = 4;
  if (IsBootOptionDisabled(option, check_cached_order)) return true;
  const ByteSpan order = CachedSlotBytes(kLegacyDevOrderSlot);
  if (order.empty() || option.group_offset + kGroupHeaderSize > order.size()) return true;
  const uint16_t length = Le16At(order, option.group_offset + kGroupLengthOffset);
  if (length == 0 || length >= order.size()) return true;
  const UINTN group_entries = (length - sizeof(uint16_t)) / sizeof(uint16_t);
  // Entries that the length claims past the value's end read as the placeholder.
  const UINTN first = option.group_offset + kGroupHeaderSize;
  const UINTN stored = std::min<UINTN>(group_entries, (order.size() - first) / sizeof(uint16_t));
  auto entry_at = [&](UINTN i) {
    return i < stored ? Le16At(order, first + i * sizeof(uint16_t)) : gBootOrderPlaceholder;
  };
  if (!check_cached_order)
    return position >= group_entries || entry_at(position) == gBootOrderPlaceholder;
  for (UINTN i = 0; i < option.device_count && i < group_entries; ++i) {
    if (entry_at(i) == option.devices[position].bbs_index) return false;
  }
  return true;
}

}  // namespace

BOOT_OPTION* FindBootOption(uint16_t number) {
  return FindIn(gBootOptions, gBootOptionCount, number);
}

BOOT_OPTION* FindDriverOption(uint16_t number) {
  return FindIn(gDriverOptions, gDriverOptionCount, number);
}

bool IsLegacyBootOption(const BOOT_OPTION& option) {
  if (option.device_path == nullptr || option.device_path_size < sizeof(BBS_BBS_DEVICE_PATH))
    return false;
  return (option.device_path->type & 0x7F) == BBS_DEVICE_PATH &&
         option.device_path->sub_type == BBS_BBS_DP;
}

const CHAR16* GetBootOptionName(const BOOT_OPTION& option) {
  if (IsLegacyBootOption(option)) {
    const CHAR16* name = GetLegacyGroupName(option);
    if (name != nullptr) return name;
  }
  return option.description;
}

uint16_t CountBootListEntries() {
  UINTN entries = 0;
  for (UINTN i = 0; i < gBootOptionCount; ++i)
    entries += IsLegacyBootOption(gBootOptions[i]) ? gBootOptions[i].device_count : 1;
  return static_cast<uint16_t>(entries);
}

const CHAR16* GetBootListEntryName(UINTN entry) {
  UINTN position = 0;
  const BOOT_OPTION* option = EntryOption(entry, &position);
  if (option == nullptr || (option->attributes & LOAD_OPTION_HIDDEN) != 0) return nullptr;
  if (IsLegacyBootOption(*option)) return option->devices[position].name;
  return option->description;
}

bool IsBootListEntryDisabled(UINTN entry, bool check_cached_order) {
  UINTN position = 0;
  const BOOT_OPTION* option = EntryOption(entry, &position);
  if (option == nullptr) return false;
  if (IsLegacyBootOption(*option))
    return IsLegacyDeviceDisabled(*option, position, check_cached_order);
  return IsBootOptionDisabled(*option, check_cached_order);
}

void MoveHiddenOptionsBack(uint16_t* list, UINTN count, bool driver_options) {
  auto hidden = [driver_options](uint16_t number) {
    const BOOT_OPTION* option = driver_options ? FindDriverOption(number) : FindBootOption(number);
    return option != nullptr && (option->attributes & LOAD_OPTION_HIDDEN) != 0;
  };
  for (UINTN i = 0; i + 1 < count; ++i) {
    if (!hidden(list[i])) continue;
    for (UINTN j = i + 1; j < count; ++j) {
      if (!hidden(list[j])) {
        const uint16_t swapped = list[i];
        list[i] = list[j];
        list[j] = swapped;
        break;
      }
    }
  }
}

namespace {

// " (%dMB) " of the whole disk that holds `path`, or null when it has no medium or no size.
CHAR16* GetDiskSizeText(const EFI_DEVICE_PATH_PROTOCOL* path) {
  EFI_DEVICE_PATH_PROTOCOL* remaining = const_cast<EFI_DEVICE_PATH_PROTOCOL*>(path);
  EFI_HANDLE handle = nullptr;
  if (gBootServices->locate_device_path(&kBlockIoProtocolGuid, &remaining, &handle) !=
      EFI_SUCCESS) {
    return nullptr;
  }
  EFI_BLOCK_IO_PROTOCOL* block_io = nullptr;
  if (gBootServices->handle_protocol(GetWholeDiskHandle(handle), &kBlockIoProtocolGuid,
                                     reinterpret_cast<void**>(&block_io)) != EFI_SUCCESS ||
      block_io == nullptr || block_io->media == nullptr) {
    return nullptr;
  }
  const EFI_BLOCK_IO_MEDIA& media = *block_io->media;
  if (!media.media_present || media.block_size == kUnknownBlockSize) return nullptr;
  const uint64_t mebibytes =
      (uint64_t{media.block_size} * (media.last_block + 1)) >> kMebibyteShift;
  auto* text = static_cast<CHAR16*>(AllocZeroedBuffer(kSizeTextChars * sizeof(CHAR16)));
  if (text != nullptr) SPrintWide(text, kSizeTextChars, u" (%dMB) ", mebibytes);
  return text;
}

}  // namespace

CHAR16* GetDeviceSizeSuffix(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const auto* node = reinterpret_cast<const uint8_t*>(path);
  for (UINTN offset = 0; path != nullptr;) {
    const auto* header = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(node + offset);
    const uint8_t type = header->type & 0x7F;
    const uint16_t length = DevicePathNodeLength(*header);
    if (type == END_DEVICE_PATH_TYPE || length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) break;
    const bool disk_node =
        (type == MESSAGING_DEVICE_PATH &&
         (header->sub_type == MSG_ATAPI_DP || header->sub_type == MSG_USB_DP ||
          header->sub_type == MSG_SATA_DP)) ||
        (type == BBS_DEVICE_PATH && header->sub_type == kVendorLegacyDiskSubtype);
    if (disk_node) return GetDiskSizeText(path);
    offset += length;
  }
  return nullptr;
}

EFI_STATUS EnumerateBootOptions() {
  ENUMERATION enumeration{nullptr, EFI_SUCCESS};
  const EFI_STATUS located =
      LocateUnicodeCollation(reinterpret_cast<void**>(&enumeration.collation));
  if (EFI_ERROR(located)) return located;
  SetOrderPlaceholders(kHighestOptionNumber, kHighestOptionNumber);
  ClearTable(gBootTable);
  ClearTable(gDriverTable);
  ClearBootHotKeys();
  if (ReadBootFlow() == FIRST_OPTION_BOOT_FLOW) {
    EnumerateFirstBootOption(enumeration);
    TrimTable(gBootTable);
    return enumeration.status;
  }
  const EFI_STATUS listed =
      ForEachVariableName([&enumeration](const CHAR16* name) { VisitName(enumeration, name); });
  SetOrderPlaceholders(ChoosePlaceholder(gBootOptions, gBootOptionCount),
                       ChoosePlaceholder(gDriverOptions, gDriverOptionCount));
  TrimTable(gBootTable);
  TrimTable(gDriverTable);
  TrimBootHotKeys();
  // A partial table must not rewrite the orders: options it missed would lose their places.
  if (EFI_ERROR(listed)) return listed;
  if (EFI_ERROR(enumeration.status)) return enumeration.status;
  InitBootManagerOrder();
  InitDriverManagerOrder();
  return EFI_SUCCESS;
}

void InitBootManagerOrder() {
  InitOrder(gBootTable, kBootOrderVariable, false);
  BuildLegacyGroups();
  ReloadCachedOrder(kBootOrderSlot);
  ReloadCachedOrder(kLegacyDevOrderSlot);
  WriteCount(kBootManagerVariable, kBootManagerVariableGuid,
             static_cast<uint16_t>(gBootOptionCount));
  WriteCount(kBootNowCountVariable, kBootNowCountVariableGuid, CountBootListEntries());
}

void InitDriverManagerOrder() {
  InitOrder(gDriverTable, kDriverOrderVariable, true);
  WriteCount(kDriverManagerVariable, kDriverManagerVariableGuid,
             static_cast<uint16_t>(gDriverOptionCount));
  ReloadCachedOrder(kDriverOrderSlot);
}

bool RemoveOptionRecord(BOOT_OPTION* table, UINTN* count, UINTN index) {
  if (index >= *count) return false;
  ReleaseRecord(table[index]);
  std::memmove(&table[index], &table[index + 1], (*count - index - 1) * sizeof(BOOT_OPTION));
  --*count;
  return true;
}

void FreeBootOptions() {
  ClearTable(gBootTable);
  ClearTable(gDriverTable);
  FreeAndNull(&gDeletedBootOptions);
  FreeAndNull(&gDeletedDriverOptions);
  gDeletedBootOptionCount = 0;
  gDeletedDriverOptionCount = 0;
}
