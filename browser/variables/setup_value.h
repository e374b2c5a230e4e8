// Reading and writing setup values in the working cache by variable slot, byte offset and width.
// Pages, conditions and callbacks all go through these; the cache is written back to the stores
// only when the user saves. Four slots are shown in another form than they are stored: the
// language as an index into the language list, and the boot, driver and legacy orders with one
// value per position; their writes are converted here.
#pragma once

#include "browser/variables/variable_cache.h"

inline constexpr UINTN kCacheRead = 0;
inline constexpr UINTN kCacheWrite = 1;

// EFI_INVALID_PARAMETER for a slot past the cache or the variable list, no buffer or width 0.
// An entry without a value is loaded from its store first (a read that finds none zeroes the
// caller's bytes and gives EFI_INVALID_PARAMETER; a write makes the entry). A read zeroes the
// caller's bytes and copies what the value holds; a write grows the value to offset + width.
EFI_STATUS AccessCacheBuffer(UINTN mode, VARIABLE_CACHE_ENTRY* cache, UINTN cache_count, UINTN slot,
                             UINTN offset, UINTN width, void* buffer);

// From the working cache, or from the standard defaults when asked or when there is no working
// cache. The language slot reads as the index of its language in the list.
EFI_STATUS GetSetupValue(UINTN slot, UINTN offset, UINTN width, void* out, bool use_defaults);

// Converts the special slots and writes into the working cache; the language goes to its store
// at once. Unless the slot is exempt, runs HOOK_VALUE_CHANGED and notes the change in
// SetupChanges(). A language index past the list or a position past an order gives
// EFI_INVALID_PARAMETER, a conversion without memory EFI_OUT_OF_RESOURCES; then nothing changes.
EFI_STATUS SetSetupValue(UINTN slot, UINTN offset, UINTN width, const void* data);
// The same conversion and cache write, without the store, the hook and the flag.
EFI_STATUS SetSetupValueQuiet(UINTN slot, UINTN offset, UINTN width, const void* data);
