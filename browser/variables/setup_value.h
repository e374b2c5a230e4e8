// Reading and writing setup values in the working cache by variable slot, byte offset and
// width. Pages, conditions and callbacks all go through these; the cache is written back to the
// stores only when the user saves.
#pragma once

#include "browser/variables/variable_cache.h"

inline constexpr UINTN kCacheRead = 0;
inline constexpr UINTN kCacheWrite = 1;

// EFI_INVALID_PARAMETER for a slot at or past the cache's count, no buffer or width 0. A read
// zeroes the caller's bytes first and copies only what the value holds; a write grows the
// value to offset + width.
EFI_STATUS AccessCacheBuffer(UINTN mode, VARIABLE_CACHE_ENTRY* cache, UINTN cache_count, UINTN slot,
                             UINTN offset, UINTN width, void* buffer);

EFI_STATUS GetSetupValue(UINTN slot, UINTN offset, UINTN width, void* out, bool use_defaults);
EFI_STATUS SetSetupValue(UINTN slot, UINTN offset, UINTN width, const void* data);
