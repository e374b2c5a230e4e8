// The boot-option model: at POST the Boot#### and Driver#### variables become the two option
// tables, "BootOrder" and "DriverOrder" are brought in line with them, and the counts that the
// forms show are published. Every boot, boot menu and boot-order page works on these tables.
#pragma once

#include "browser/engine/boot_option_tables.h"
#include "browser/lib/pool.h"
#include "uefi/board_contract.h"

inline constexpr const CHAR16* kBootManagerVariable = u"BootManager";
inline constexpr const CHAR16* kDriverManagerVariable = u"DriverManager";
inline constexpr const CHAR16* kBootNowCountVariable = u"BootNowCount";

// Builds both tables and the hot-key table from the variables and, outside boot flow 7, rewrites
// the orders and counts. A listing that fails part-way, or a table that cannot grow, ends the
// enumeration with that failure and leaves the stored orders as they were. A malformed option
// is skipped and left in NVRAM.
EFI_STATUS EnumerateBootOptions();

// Frees both tables and the records of deleted options.
void FreeBootOptions();

void InitBootManagerOrder();
void InitDriverManagerOrder();

// The first option with that number, or null.
BOOT_OPTION* FindBootOption(uint16_t number);
BOOT_OPTION* FindDriverOption(uint16_t number);
// True when the option's path begins with a BBS node.
bool IsLegacyBootOption(const BOOT_OPTION& option);
// The group's name for a legacy option, else the description.
const CHAR16* GetBootOptionName(const BOOT_OPTION& option);

// The flattened boot list: every boot option once, a legacy option expanded into its devices.
uint16_t CountBootListEntries();
// Null for a hidden option's entries and past the end.
const CHAR16* GetBootListEntryName(UINTN entry);
// With `check_cached_order`, by the cached orders the pages edit; else by the options' active bits.
bool IsBootListEntryDisabled(UINTN entry, bool check_cached_order);

// Moves hidden options behind the visible ones, which keep their order.
void MoveHiddenOptionsBack(uint16_t* list, UINTN count, bool driver_options);

// " (%dMB) " for a path on a disk whose size is known; null otherwise. The caller frees it.
CHAR16* GetDeviceSizeSuffix(const EFI_DEVICE_PATH_PROTOCOL* path);

// The numbers of the options deleted in setup, whose variables the next save removes.
extern uint16_t* gDeletedBootOptions;
extern UINTN gDeletedBootOptionCount;
extern uint16_t* gDeletedDriverOptions;
extern UINTN gDeletedDriverOptionCount;

// Removes the record at `index` of a table, freeing its buffers; false for an index past the end.
bool RemoveOptionRecord(BOOT_OPTION* table, UINTN* count, UINTN index);
