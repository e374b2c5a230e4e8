#include "browser/variables/order_conversion.h"

#include <algorithm>
#include <optional>

#include "browser/variables/boot_options.h"
#include "browser/variables/legacy_dev_order.h"
#include "uefi/global_variable.h"

namespace {

const BOOT_OPTION* FindIn(const OPTION_TABLE& table, uint16_t number) {
  for (size_t i = 0; i < table.count; ++i) {
    if (table.options[i].number == number) return &table.options[i];
  }
  return nullptr;
}

std::optional<size_t> IndexOf(std::span<const uint16_t> order, uint16_t value, size_t from = 0) {
  for (size_t i = from; i < order.size(); ++i) {
    if (order[i] == value) return i;
  }
  return std::nullopt;
}

// Moves the enabled (not hidden) entries from `from` up to `until` (exclusive) one place
// towards `from`, so that the last enabled place in that range is free, and writes `value`
// there. Hidden entries keep their places.
void ShiftUpAndPlace(std::span<uint16_t> order, size_t from, size_t until, uint16_t value,
                     const OPTION_TABLE& table) {
  size_t free_place = from;
  for (size_t i = from + 1; i < until; ++i) {
    if (IsHiddenOption(table, order[i])) continue;
    order[free_place] = order[i];
    free_place = i;
  }
  order[free_place] = value;
}

}  // namespace

OPTION_TABLE BootOptionTable() { return {gBootOptions, gBootOptionCount, gBootOrderPlaceholder}; }

OPTION_TABLE DriverOptionTable() {
  return {gDriverOptions, gDriverOptionCount, gDriverOrderPlaceholder};
}

bool IsHiddenOption(const OPTION_TABLE& table, uint16_t number) {
  const BOOT_OPTION* option = FindIn(table, number);
  return option != nullptr && (option->attributes & LOAD_OPTION_HIDDEN) != 0;
}

bool ApplyOrderChange(std::span<uint16_t> order, size_t position, uint16_t value,
                      const OPTION_TABLE& table) {
  if (position >= order.size()) return false;
  const uint16_t placeholder = table.placeholder;
  const uint16_t current = order[position];
  if (value == current) return true;
  if (value == placeholder) {
    ShiftUpAndPlace(order, position, order.size(), placeholder, table);
    return true;
  }
  const std::optional<size_t> other = IndexOf(order, value);
  if (current == placeholder) {
    if (!other) {
      order[*IndexOf(order, placeholder)] = value;
      return true;
    }
    // The option leaves its place and stands just before the first disabled entry after it,
    // or, when none follows, as the last enabled entry.
    const size_t until = IndexOf(order, placeholder, *other + 1).value_or(order.size());
    ShiftUpAndPlace(order, *other, until, value, table);
    return true;
  }
  order[position] = value;
  if (other) order[*other] = current;
  return true;
}

void ShowInactiveAsPlaceholder(std::span<uint16_t> order, const OPTION_TABLE& table) {
  for (uint16_t& number : order) {
    const BOOT_OPTION* option = FindIn(table, number);
    if (option == nullptr) continue;
    if ((option->attributes & (LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN)) == 0) {
      number = table.placeholder;
    }
  }
}

void ShowDisabledDevicesAsPlaceholder(std::span<uint8_t> value, uint16_t placeholder) {
  size_t offset = 0;
  while (offset < value.size()) {
    const std::optional<LEGACY_GROUP> group = ReadLegacyGroup(value, offset);
    if (!group) return;
    for (size_t i = 0; i < group->entry_count; ++i) {
      if ((LegacyEntry(value, *group, i) & kLegacyEntryDisabledMask) != 0) {
        SetLegacyEntry(value, *group, i, placeholder);
      }
    }
    offset = group->next;
  }
}
