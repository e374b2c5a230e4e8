// The boot and driver orders as the order controls see them: one control per position, each
// writing an option number, and a placeholder number standing for a disabled entry. A write of
// one position becomes a change of the whole order, so that no option is ever lost or doubled.
#pragma once

#include <cstdint>
#include <span>

struct BOOT_OPTION;

struct OPTION_TABLE {
  BOOT_OPTION* options;
  size_t count;
  uint16_t placeholder;
};

// The boot and driver option tables as they stand now.
OPTION_TABLE BootOptionTable();
OPTION_TABLE DriverOptionTable();

// True when the table has an option of that number that is hidden.
bool IsHiddenOption(const OPTION_TABLE& table, uint16_t number);

// Writes `value` at `position` of `order`: the same value changes nothing; the placeholder
// disables the position (the later enabled entries move up and the placeholder lands before
// the hidden ones); an option written into a disabled position becomes the last enabled entry;
// any other swaps places with the option's other occurrence. False for a position past the order.
bool ApplyOrderChange(std::span<uint16_t> order, size_t position, uint16_t value,
                      const OPTION_TABLE& table);

// Replaces every number of an existing option that is neither active nor hidden by the
// table's placeholder.
void ShowInactiveAsPlaceholder(std::span<uint16_t> order, const OPTION_TABLE& table);

// Replaces every disabled device of every group of a "LegacyDevOrder" value by the placeholder.
void ShowDisabledDevicesAsPlaceholder(std::span<uint8_t> value, uint16_t placeholder);
