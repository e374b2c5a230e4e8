// The legacy device order as the order controls of a BBS group edit it: a device written at one
// position becomes a change of the group's whole order, and loading defaults takes each group's
// default order for the options of "BootOrder".
#include <cstring>
#include <optional>

#include "browser/engine/ifr_accessors.h"
#include "browser/engine/protocol_event.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/variables/legacy_dev_order.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_slots.h"
#include "post/boot/boot_options.h"
#include "post/boot/legacy_groups.h"
#include "uefi/global_variable.h"

namespace {

// Where a load of defaults puts an option's group in the new value.
struct PLACED_GROUP {
  BOOT_OPTION* option;
  size_t offset;
};

// The device type of a legacy option's BBS node; the option's path was checked when it was read.
uint16_t BbsDeviceType(const BOOT_OPTION& option) {
  BBS_BBS_DEVICE_PATH node;
  std::memcpy(&node, option.device_path, sizeof(node));
  return node.device_type;
}

std::optional<size_t> IndexInGroup(MutableByteSpan value, const LEGACY_GROUP& group, uint16_t entry,
                                   size_t from = 0) {
  for (size_t i = from; i < group.entry_count; ++i) {
    if (LegacyEntry(value, group, i) == entry) return i;
  }
  return std::nullopt;
}

// Moves the entries after `from` up to `until` one place towards it and writes `entry` last.
void ShiftUpAndPlace(MutableByteSpan value, const LEGACY_GROUP& group, size_t from, size_t until,
                     uint16_t entry) {
  for (size_t i = from; i + 1 < until; ++i) {
    SetLegacyEntry(value, group, i, LegacyEntry(value, group, i + 1));
  }
  SetLegacyEntry(value, group, until - 1, entry);
}

void ApplyGroupChange(MutableByteSpan value, const LEGACY_GROUP& group, size_t position,
                      uint16_t entry) {
  const uint16_t placeholder = gBootOrderPlaceholder;
  const uint16_t old = LegacyEntry(value, group, position);
  if (entry == old) return;
  if (entry == placeholder) {
    ShiftUpAndPlace(value, group, position, group.entry_count, placeholder);
    return;
  }
  const std::optional<size_t> other = IndexInGroup(value, group, entry);
  if (old == placeholder) {
    if (!other) {
      SetLegacyEntry(value, group, *IndexInGroup(value, group, placeholder), entry);
      return;
    }
    const size_t until =
        IndexInGroup(value, group, placeholder, *other + 1).value_or(group.entry_count);
    ShiftUpAndPlace(value, group, *other, until, entry);
    return;
  }
  SetLegacyEntry(value, group, position, entry);
  if (other) SetLegacyEntry(value, group, *other, old);
}

}  // namespace

EFI_STATUS BuildLegacyDevOrderValue(uint16_t value, UINTN* offset, UINTN* size, uint8_t** buffer) {
  *buffer = GetCachedVariable(kLegacyDevOrderSlot, size);
  if (*buffer == nullptr) return EFI_INVALID_PARAMETER;
  const MutableByteSpan bytes(*buffer, *size);
  for (size_t at = 0; at < bytes.size();) {
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(bytes, at);
    if (!group) break;
    const size_t end = group->entries + group->entry_count * sizeof(uint16_t);
    if (*offset >= group->entries && *offset < end) {
      ApplyGroupChange(bytes, *group, (*offset - group->entries) / sizeof(uint16_t), value);
      *offset = 0;
      return EFI_SUCCESS;
    }
    at = group->next;
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS GetAdjacentLegacyDevice(const CONTROL_RECORD* control, bool upwards, uint16_t* device) {
  UINTN size = 0;
  const PoolPtr<uint8_t> copy(GetCachedVariable(kLegacyDevOrderSlot, &size));
  if (control == nullptr || device == nullptr || copy == nullptr) return EFI_NOT_FOUND;
  const ByteSpan bytes(copy.get(), size);
  const UINTN offset = GetVariableOffset(control);
  for (size_t at = 0; at < bytes.size();) {
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(bytes, at);
    if (!group) break;
    at = group->next;
    const size_t end = group->entries + group->entry_count * sizeof(uint16_t);
    if (offset < group->entries || offset >= end) continue;
    const size_t position = (offset - group->entries) / sizeof(uint16_t);
    const uint16_t own = LegacyEntry(bytes, *group, position);
    *device = own;
    if (own == gBootOrderPlaceholder) return EFI_SUCCESS;
    if (upwards) {
      if (position != 0) *device = LegacyEntry(bytes, *group, position - 1);
      return EFI_SUCCESS;
    }
    if (position + 1 < group->entry_count) {
      const uint16_t next = LegacyEntry(bytes, *group, position + 1);
      if (next != gBootOrderPlaceholder) *device = next;
    }
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

void ReorderLegacyDevOrder(VARIABLE_CACHE_ENTRY* working, const VARIABLE_CACHE_ENTRY* defaults) {
  UINTN order_size = 0;
  const PoolPtr<uint16_t> order(static_cast<uint16_t*>(
      ReadNvramVariable(u"BootOrder", &kGlobalVariableGuid, nullptr, &order_size)));
  if (order == nullptr || order_size < sizeof(uint16_t) || defaults->buffer == nullptr) return;
  const UINTN order_count = order_size / sizeof(uint16_t);
  const ByteSpan source(static_cast<const uint8_t*>(defaults->buffer), defaults->size);
  PoolPtr<uint8_t> reordered = AllocateZeroedPool<uint8_t>(defaults->size);
  PoolPtr<PLACED_GROUP> placed =
      AllocateZeroedPool<PLACED_GROUP>(order_count * sizeof(PLACED_GROUP));
  if (reordered == nullptr || placed == nullptr) return;
  size_t filled = 0;
  UINTN placed_count = 0;
  for (UINTN i = 0; i < order_count; ++i) {
    BOOT_OPTION* option = FindBootOption(order.get()[i]);
    if (option == nullptr || !IsLegacyBootOption(*option) || option->device_count == 0) continue;
    const uint16_t device_type = BbsDeviceType(*option);
    for (size_t at = 0; at < source.size();) {
      const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(source, at);
      if (!group) return;  // a malformed default changes nothing
      at = group->next;
      bool holds = false;
      for (size_t k = 0; k < group->entry_count; ++k) {
        holds = holds || (LegacyEntry(source, *group, k) & ~kLegacyEntryDisabledMask) ==
                             option->devices[0].bbs_index;
      }
      const size_t length = group->next - group->offset;
      if (group->device_type != device_type || !holds || filled + length > source.size()) continue;
      std::memcpy(reordered.get() + filled, source.data() + group->offset, length);
      placed.get()[placed_count++] = {option, filled};
      filled += length;
      break;
    }
  }
  // Every default group was read: the options take their places in the new value.
  for (UINTN i = 0; i < placed_count; ++i)
    placed.get()[i].option->group_offset = placed.get()[i].offset;
  UINTN stored_size = 0;
  const PoolPtr<uint8_t> stored(static_cast<uint8_t*>(
      ReadNvramVariable(kLegacyDevOrderName, &kLegacyDevOrderGuid, nullptr, &stored_size)));
  if (stored != nullptr && (stored_size != defaults->size ||
                            std::memcmp(stored.get(), reordered.get(), stored_size) != 0)) {
    SignalProtocolEvent(BOOT_ORDER_CHANGED_EVENT);
  }
  FreePoolBuffer(working->buffer);
  working->buffer = reordered.release();
  working->size = defaults->size;
}
