#include "post/boot/legacy_groups.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "browser/lib/device_path.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/variable_cache.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_bios.h"
#include "post/boot/legacy_device_names.h"
#include "uefi/global_variable.h"

namespace {

constexpr CHAR16 kLegacyDevName[] = u"LegacyDev";
constexpr CHAR16 kLegacyGroupName[] = u"LegacyGroup";
constexpr CHAR16 kDisabledInBbsOrder[] = u"Disabled in BBS Order";
constexpr uint32_t kDefaultOrderAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
// A stored group that an option took: no later option may take it. The mark is wider than any
// BBS device type (16 bits), so no option's type matches it, 0xFF (unknown) included.
constexpr uint32_t kGroupTaken = 0xFFFFFFFF;
// The BBS indices an entry's low byte can name.
constexpr size_t kMaxGroupDevices = 256;

struct OWNED_VARIABLE {
  PoolPtr<uint8_t> bytes;
  UINTN size = 0;
  uint32_t attributes = 0;
};

OWNED_VARIABLE ReadVariable(const CHAR16* name, const EFI_GUID& guid) {
  OWNED_VARIABLE variable;
  variable.bytes.reset(
      static_cast<uint8_t*>(ReadNvramVariable(name, &guid, &variable.attributes, &variable.size)));
  return variable;
}

uint16_t BbsDeviceType(const BOOT_OPTION& option) {
  BBS_BBS_DEVICE_PATH node;
  std::memcpy(&node, option.device_path, sizeof(node));
  return node.device_type;
}

const EFI_DEVICE_PATH_PROTOCOL* DevicePathOf(EFI_HANDLE handle) {
  void* path = nullptr;
  if (handle == nullptr ||
      EFI_ERROR(gBootServices->handle_protocol(handle, &kDevicePathProtocolGuid, &path))) {
    return nullptr;
  }
  return static_cast<const EFI_DEVICE_PATH_PROTOCOL*>(path);
}

// The handle of BBS entry `index`, null past the table.
EFI_HANDLE EntryHandle(const BBS_INFO& bbs, uint16_t index) {
  if (bbs.bbs_table == nullptr || index >= bbs.bbs_count) return nullptr;
  return BbsEntryHandle(bbs.bbs_table[index]);
}

bool SamePath(ByteSpan first, const EFI_DEVICE_PATH_PROTOCOL* second) {
  const UINTN size = MeasureDevicePath(second);
  return size == first.size() && std::memcmp(first.data(), second, size) == 0;
}

bool IsDeviceDisabledInList(EFI_HANDLE handle, ByteSpan disabled) {
  const EFI_DEVICE_PATH_PROTOCOL* path = DevicePathOf(handle);
  if (path == nullptr) return true;
  return DevicePathListHolds(
      disabled, ByteSpan(reinterpret_cast<const uint8_t*>(path), MeasureDevicePath(path)));
}

// Disabled marks survive only on devices the user disabled; network devices are always enabled.
void ApplyDisabledMarks(MutableByteSpan order, const LEGACY_GROUP& group, const BBS_INFO& bbs,
                        const OWNED_VARIABLE& disabled) {
  for (size_t i = 0; i < group.entry_count; ++i) {
    const uint16_t entry = LegacyEntry(order, group, i);
    if ((entry & kLegacyEntryDisabledMask) == 0) continue;
    const uint16_t index = entry & ~kLegacyEntryDisabledMask;
    const EFI_HANDLE handle = EntryHandle(bbs, index);
    bool keep = group.device_type != BBS_TYPE_EMBEDDED_NETWORK;
    if (keep) {
      keep = handle == nullptr || DevicePathOf(handle) == nullptr ||
             (disabled.bytes != nullptr &&
              IsDeviceDisabledInList(handle, ByteSpan(disabled.bytes.get(), disabled.size)));
    }
    if (!keep) SetLegacyEntry(order, group, i, index);
  }
  // Disabled entries move behind the enabled ones.
  for (size_t i = 0; i < group.entry_count; ++i) {
    if ((LegacyEntry(order, group, i) & kLegacyEntryDisabledMask) == 0) continue;
    for (size_t j = i + 1; j < group.entry_count; ++j) {
      const uint16_t later = LegacyEntry(order, group, j);
      if ((later & kLegacyEntryDisabledMask) != 0) continue;
      SetLegacyEntry(order, group, j, LegacyEntry(order, group, i));
      SetLegacyEntry(order, group, i, later);
      break;
    }
  }
}

bool FillDevices(BOOT_OPTION& option, ByteSpan order, const LEGACY_GROUP& group,
                 const BBS_INFO& bbs) {
  FreePoolBuffer(option.devices);
  option.devices = nullptr;
  option.device_count = 0;
  if (group.entry_count == 0) return true;
  // A device is named by a byte of its entry, so a longer group only repeats devices: the boot
  // list takes its first entries, and every row's test stays short however long the stored
  // group is.
  const size_t count = std::min(group.entry_count, kMaxGroupDevices);
  auto* devices = static_cast<LEGACY_DEVICE*>(AllocZeroedBuffer(count * sizeof(LEGACY_DEVICE)));
  if (devices == nullptr) return false;
  for (size_t i = 0; i < count; ++i) {
    devices[i].bbs_index = static_cast<uint8_t>(LegacyEntry(order, group, i));
    NameLegacyDevice(devices[i].bbs_index, bbs, devices[i].name);
  }
  option.devices = devices;
  option.device_count = static_cast<uint16_t>(count);
  return true;
}

// A value taken from the defaults keeps their size, so zero bytes may follow its last group.
bool IsPadding(ByteSpan order, size_t at) {
  return std::all_of(order.begin() + static_cast<std::ptrdiff_t>(at), order.end(),
                     [](uint8_t byte) { return byte == 0; });
}

// What BuildLegacyGroups commits once every group was read: the options' new offsets and counts.
struct TIED_OPTION {
  BOOT_OPTION* option;
  size_t group_offset;
  LEGACY_GROUP group;
};

void WriteGroupCounts(uint16_t groups) {
  const uint16_t none = 0;
  gRuntimeServices->set_variable(kLegacyDevName, &kLegacyDevOrderGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(groups), &groups);
  gRuntimeServices->set_variable(kLegacyGroupName, &kLegacyDevOrderGuid,
                                 EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(none), &none);
}

// The group of an option in a "LegacyDevOrder" value, when it is well-formed.
std::optional<LEGACY_GROUP> GroupOfOption(ByteSpan order, const BOOT_OPTION& option) {
  return ReadLegacyGroup(order, option.group_offset);
}

void ResetPriorities(const BBS_INFO& bbs) {
  for (uint16_t i = 0; i < bbs.bbs_count; ++i) {
    // The table is packed: its fields are read and written in place, never bound to references.
    const uint16_t priority = bbs.bbs_table[i].boot_priority;
    if (priority != kBbsDoNotBoot && priority != kBbsLowestPriority &&
        priority != kBbsIgnoreEntry) {
      bbs.bbs_table[i].boot_priority = kBbsUnprioritized;
    }
  }
}

void SetPriority(const BBS_INFO& bbs, uint16_t index, uint16_t priority) {
  if (index < bbs.bbs_count) bbs.bbs_table[index].boot_priority = priority;
}

uint16_t Priority(const BBS_INFO& bbs, uint16_t index) {
  return index < bbs.bbs_count ? bbs.bbs_table[index].boot_priority : kBbsIgnoreEntry;
}

// Devices of the option that its group no longer lists (among as many entries as the option has
// devices) are not booted. The listed indices are gathered in one pass: a launch costs one read of
// the group, not one per device.
void ExcludeUnlisted(const BBS_INFO& bbs, const BOOT_OPTION& option, ByteSpan order,
                     const LEGACY_GROUP& group) {
  if (option.devices == nullptr) return;
  bool listed[kMaxGroupDevices] = {};
  const size_t count = std::min<size_t>(option.device_count, group.entry_count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t entry = LegacyEntry(order, group, i);
    if (entry < kMaxGroupDevices) listed[entry] = true;
  }
  for (uint16_t d = 0; d < option.device_count; ++d) {
    if (!listed[option.devices[d].bbs_index]) {
      SetPriority(bbs, option.devices[d].bbs_index, kBbsDoNotBoot);
    }
  }
}

bool AssignGroupBbsPriorities(const BBS_INFO& bbs, uint16_t* counter, const BOOT_OPTION& option) {
  const OWNED_VARIABLE stored = ReadVariable(kLegacyDevOrderName, kLegacyDevOrderGuid);
  if (stored.bytes == nullptr) return false;
  const ByteSpan order(stored.bytes.get(), stored.size);
  const std::optional<LEGACY_GROUP> group = GroupOfOption(order, option);
  if (!group) return false;
  ExcludeUnlisted(bbs, option, order, *group);
  for (size_t i = 0; i < option.device_count && i < group->entry_count; ++i) {
    const uint16_t entry = LegacyEntry(order, *group, i);
    if ((entry & kLegacyEntryDisabledMask) != 0) continue;
    const uint16_t priority = Priority(bbs, entry);
    if (priority == 0 || priority == kBbsDoNotBoot || entry >= bbs.bbs_count) continue;
    SetPriority(bbs, entry, (*counter)++);
  }
  return true;
}

}  // namespace

bool IsDeviceDisabled(const BBS_TABLE& entry) {
  const EFI_HANDLE handle = BbsEntryHandle(entry);
  if (handle == nullptr || DevicePathOf(handle) == nullptr) return true;
  const OWNED_VARIABLE disabled = ReadVariable(kDisabledDevsName, kBootManagerVariableGuid);
  if (disabled.bytes == nullptr) return false;
  return IsDeviceDisabledInList(handle, ByteSpan(disabled.bytes.get(), disabled.size));
}

bool MatchLegacyGroup(const BOOT_OPTION& option, uint32_t group_type, EFI_HANDLE handle) {
  CHAR16 name[sizeof("Boot####")] = {};
  constexpr CHAR16 kHex[] = u"0123456789ABCDEF";
  const CHAR16 prefix[] = u"Boot";
  for (UINTN i = 0; i < 4; ++i) name[i] = prefix[i];
  for (UINTN i = 0; i < 4; ++i) name[4 + i] = kHex[(option.number >> (12 - 4 * i)) & 0xF];
  const OWNED_VARIABLE stored = ReadVariable(name, kGlobalVariableGuid);
  // Attributes (4) and the path list's length (2) come before the description.
  constexpr size_t kFixedHeader = 6;
  if (stored.bytes == nullptr || stored.size < kFixedHeader) return false;
  const ByteSpan bytes(stored.bytes.get(), stored.size);
  const uint16_t list_length = static_cast<uint16_t>(bytes[4] | (bytes[5] << 8));
  size_t at = kFixedHeader;
  while (at + 1 < bytes.size() && (bytes[at] | bytes[at + 1]) != 0) at += 2;
  at += 2;
  if (at > bytes.size() || list_length > bytes.size() - at) return false;
  const ByteSpan list = bytes.subspan(at, list_length);
  const UINTN first = FirstPathSize(list);
  if (first == 0 || first >= list.size()) return true;  // a device class alone
  const EFI_DEVICE_PATH_PROTOCOL* device = DevicePathOf(handle);
  if (device == nullptr) return true;
  const ByteSpan second = list.subspan(first);
  const UINTN second_size = FirstPathSize(second);
  if (second_size != 0 && SamePath(second.subspan(0, second_size), device)) return true;
  // Kept as the board has it: a hard-disk group accepts any device whose path starts with an ACPI
  // node, since both are of type 2.
  return device->type == group_type;
}

EFI_STATUS BuildLegacyGroups() {
  BBS_INFO bbs;
  const EFI_STATUS located = GetBbsInfo(&bbs);
  if (EFI_ERROR(located)) return located;
  OWNED_VARIABLE stored = ReadVariable(kLegacyDevOrderName, kLegacyDevOrderGuid);
  const OWNED_VARIABLE boot_order = ReadVariable(kBootOrderVariable, kGlobalVariableGuid);
  if (stored.bytes == nullptr || boot_order.bytes == nullptr) {
    WriteGroupCounts(0);
    return EFI_SUCCESS;
  }
  const uint32_t attributes = stored.attributes != 0 ? stored.attributes : kDefaultOrderAttributes;
  const MutableByteSpan source(stored.bytes.get(), stored.size);
  const PoolPtr<uint8_t> rebuilt = AllocateZeroedPool<uint8_t>(stored.size);
  const UINTN order_count = boot_order.size / sizeof(uint16_t);
  const PoolPtr<uint16_t> new_order = AllocateZeroedPool<uint16_t>(boot_order.size + 1);
  const PoolPtr<TIED_OPTION> tied =
      AllocateZeroedPool<TIED_OPTION>((order_count + 1) * sizeof(TIED_OPTION));
  if (rebuilt == nullptr || new_order == nullptr || tied == nullptr) return EFI_OUT_OF_RESOURCES;
  const OWNED_VARIABLE disabled = ReadVariable(kDisabledDevsName, kBootManagerVariableGuid);

  size_t filled = 0;
  UINTN kept = 0;
  uint16_t groups = 0;
  for (UINTN i = 0; i < order_count; ++i) {
    uint16_t number;
    std::memcpy(&number, boot_order.bytes.get() + i * sizeof(number), sizeof(number));
    BOOT_OPTION* option = FindBootOption(number);
    if (option == nullptr) continue;
    if (!IsLegacyBootOption(*option)) {
      new_order.get()[kept++] = number;
      continue;
    }
    std::optional<LEGACY_GROUP> found;
    for (size_t at = 0; at < source.size();) {
      const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(source, at);
      if (!group && IsPadding(source, at)) break;
      if (!group) return EFI_VOLUME_CORRUPTED;  // nothing is written
      at = group->next;
      if (group->entry_count == 0 || group->device_type != BbsDeviceType(*option)) continue;
      const uint16_t first = LegacyEntry(source, *group, 0) & ~kLegacyEntryDisabledMask;
      if (!MatchLegacyGroup(*option, group->device_type, EntryHandle(bbs, first))) continue;
      found = group;
      break;
    }
    if (!found) continue;
    new_order.get()[kept++] = number;
    const size_t length = found->next - found->offset;
    std::memcpy(rebuilt.get() + filled, source.data() + found->offset, length);
    const std::optional<LEGACY_GROUP> copy =
        ReadLegacyGroup(MutableByteSpan(rebuilt.get(), stored.size), filled);
    const uint32_t taken = kGroupTaken;
    std::memcpy(source.data() + found->offset, &taken, sizeof(taken));
    if (!copy) return EFI_VOLUME_CORRUPTED;
    ApplyDisabledMarks(MutableByteSpan(rebuilt.get(), stored.size), *copy, bbs, disabled);
    tied.get()[groups] = {option, filled, *copy};
    filled += length;
    ++groups;
  }
  // Every group was read: the options take their new groups.
  for (uint16_t g = 0; g < groups; ++g) {
    TIED_OPTION& tie = tied.get()[g];
    tie.option->group_offset = tie.group_offset;
    FillDevices(*tie.option, ByteSpan(rebuilt.get(), stored.size), tie.group, bbs);
  }
  gRuntimeServices->set_variable(kLegacyDevOrderName, &kLegacyDevOrderGuid, attributes, filled,
                                 rebuilt.get());
  gRuntimeServices->set_variable(kBootOrderVariable, &kGlobalVariableGuid, kDefaultOrderAttributes,
                                 kept * sizeof(uint16_t), new_order.get());
  WriteGroupCounts(groups);
  return EFI_SUCCESS;
}

const CHAR16* GetLegacyGroupName(const BOOT_OPTION& option) {
  UINTN size = 0;
  // A copy of the cached value: the name returned points into the option, never into it.
  const PoolPtr<uint8_t> cached(GetSetupVariableCached(kLegacyDevOrderSlot, &size));
  if (cached == nullptr) return nullptr;
  const ByteSpan order(cached.get(), size);
  const std::optional<LEGACY_GROUP> group = GroupOfOption(order, option);
  if (!group) return nullptr;
  if (group->entry_count == 0) return option.description;
  const uint16_t first = LegacyEntry(order, *group, 0);
  if (first == gBootOrderPlaceholder) return kDisabledInBbsOrder;
  for (uint16_t d = 0; option.devices != nullptr && d < option.device_count; ++d) {
    if (option.devices[d].bbs_index == first) return option.devices[d].name;
  }
  return option.description;
}

EFI_STATUS SetBbsPriorities(const BOOT_OPTION& option, const uint16_t* rest, UINTN count) {
  BBS_INFO bbs;
  const EFI_STATUS status = GetBbsInfo(&bbs);
  if (EFI_ERROR(status)) return status;
  ResetPriorities(bbs);
  uint16_t counter = 0;
  if (rest != nullptr) {
    for (UINTN i = 0; i < count; ++i) {
      const BOOT_OPTION* next = FindBootOption(rest[i]);
      if (next != nullptr && IsLegacyBootOption(*next))
        AssignGroupBbsPriorities(bbs, &counter, *next);
    }
  } else if (IsLegacyBootOption(option)) {
    AssignGroupBbsPriorities(bbs, &counter, option);
  }
  return EFI_SUCCESS;
}

EFI_STATUS AssignRemainingBbsPriorities(uint16_t first) {
  BBS_INFO bbs;
  const EFI_STATUS status = GetBbsInfo(&bbs);
  if (EFI_ERROR(status)) return status;
  const OWNED_VARIABLE boot_order = ReadVariable(kBootOrderVariable, kGlobalVariableGuid);
  const OWNED_VARIABLE stored = ReadVariable(kLegacyDevOrderName, kLegacyDevOrderGuid);
  if (boot_order.bytes == nullptr || stored.bytes == nullptr) return EFI_NOT_FOUND;
  const ByteSpan order(stored.bytes.get(), stored.size);
  uint16_t next = first;
  for (UINTN i = 0; i < boot_order.size / sizeof(uint16_t); ++i) {
    uint16_t number;
    std::memcpy(&number, boot_order.bytes.get() + i * sizeof(number), sizeof(number));
    const BOOT_OPTION* option = FindBootOption(number);
    if (option == nullptr || !IsLegacyBootOption(*option)) continue;
    const std::optional<LEGACY_GROUP> group = GroupOfOption(order, *option);
    if (!group) return EFI_VOLUME_CORRUPTED;
    ExcludeUnlisted(bbs, *option, order, *group);
    for (size_t e = 0; e < option->device_count && e < group->entry_count; ++e) {
      const uint16_t entry = LegacyEntry(order, *group, e);
      if ((entry & kLegacyEntryDisabledMask) == 0 && Priority(bbs, entry) == kBbsUnprioritized) {
        SetPriority(bbs, entry, next++);
      }
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS PromoteLegacyDevice(const BOOT_OPTION& option, UINTN position) {
  BBS_INFO bbs;
  const EFI_STATUS status = GetBbsInfo(&bbs);
  if (EFI_ERROR(status)) return status;
  ResetPriorities(bbs);
  if (option.devices != nullptr && position < option.device_count) {
    SetPriority(bbs, option.devices[position].bbs_index, 0);
  }
  AssignRemainingBbsPriorities(1);
  return status;
}

EFI_STATUS LegacyBootPath(const EFI_DEVICE_PATH_PROTOCOL* path) {
  const EFI_STATUS status = LocateLegacyBios();
  if (EFI_ERROR(status)) return status;
  return gLegacyBios->legacy_boot(
      gLegacyBios,
      reinterpret_cast<BBS_BBS_DEVICE_PATH*>(const_cast<EFI_DEVICE_PATH_PROTOCOL*>(path)), 0,
      nullptr);
}

bool SelectLegacyDeviceByIndex(UINTN index, uint16_t* device_count) {
  UINTN visible = 0;
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    BOOT_OPTION& option = gBootOptions[i];
    if ((option.attributes & LOAD_OPTION_HIDDEN) != 0 || !IsLegacyBootOption(option)) continue;
    if (visible++ != index) continue;
    SetCurrentBbsGroup(&option);
    *device_count = option.device_count;
    return true;
  }
  return false;
}
