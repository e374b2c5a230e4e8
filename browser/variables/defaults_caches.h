// The standard and manufacturing defaults caches: the stored values with the defaults of every
// form set's questions written over them, then the build's defaults images ("StdDefaults",
// "MfgDefaults") and the default boot, driver and legacy orders. Loading defaults copies from
// here; the password fields of the password record are never taken from a default.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "browser/variables/nvar_store.h"
#include "browser/variables/variable_cache.h"
#include "uefi/board_contract.h"

// The vendor GUIDs of "DefaultBootOrder", "DefaultDriverOrder" and "DefaultLegacyDevOrder".
inline constexpr EFI_GUID kDefaultBootOrderGuid = {
    0x45CF35F6, 0x0D6E, 0x4D04, {0x85, 0x6A, 0x03, 0x70, 0xA5, 0xB1, 0x6F, 0x53}};
inline constexpr EFI_GUID kDefaultDriverOrderGuid = {
    0xDE788BED, 0xB6E2, 0x4290, {0xBD, 0xC8, 0x2A, 0xBB, 0x65, 0xD6, 0x21, 0x78}};
inline constexpr EFI_GUID kDefaultLegacyDevOrderGuid = {
    0x3C4EAD08, 0x45AE, 0x4315, {0x8D, 0x15, 0xA6, 0x0E, 0xAA, 0x8C, 0xAF, 0x69}};

// Both caches from the stores and the form sets' defaults, then the images.
EFI_STATUS FillDefaultsCaches();
// FillDefaultsCaches, the default orders, and HOOK_AFTER_BUILD_DEFAULTS; keeps the stored
// language for a later discard.
EFI_STATUS BuildDefaultsCaches();
// The width of a question's defaults as the caches take them: 0 for a control that is no
// question or whose slot never takes a form's default (the language, boot and legacy orders).
UINTN GetFormDefaultWidth(const CONTROL_RECORD* control);
// Writes the question's manufacturing and standard defaults at its place in both caches.
void WriteControlFormDefaults(const CONTROL_RECORD* control);

// Takes the slot's value from the image into `entry`.
void ApplyNvarDefault(UINTN slot, const NVAR_STORE_VIEW& view, VARIABLE_CACHE_ENTRY* entry);
// The default "LegacyDevOrder" rearranged to the groups of the current one, as a new pool buffer
// of the same size; null when the current order is missing, of another size, or `order` is
// malformed.
uint8_t* ConvertDefaultLegacyDevOrder(ByteSpan order);
// The defaults start at POST when the password record is short: tables, defaults caches, the
// working cache with every missing value defaulted, and a full-size password record.
EFI_STATUS LoadAllDefaults();

// The language as stored when the defaults were built; a save updates it, a discard restores it.
extern VARIABLE_CACHE_ENTRY gKeptLanguage;

// Copies the password fields of `current` over the front of a new value of the password slot, so
// that no default or restore ever changes them (zero where `current` has none).
void KeepPasswordFields(UINTN slot, const VARIABLE_CACHE_ENTRY& current, uint8_t* value,
                        UINTN size);
