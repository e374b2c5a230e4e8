// Defaults images made from the forms: every control with a width whose variable belongs to a
// driver writes its manufacturing or standard default into a cache of the stored values.
#pragma once

#include "browser/variables/variable_cache.h"

inline constexpr uint32_t kManufacturingDefaults = 0x20;
inline constexpr uint32_t kStandardDefaults = 0x10;

// Writes the defaults of `mask` (kManufacturingDefaults, else the standard ones) into `cache`
// of `count` slots, which the caller made from the stored values. A value grows its slot's
// buffer as far as it reaches; EFI_OUT_OF_RESOURCES when that fails.
EFI_STATUS BuildDefaultsFromControls(VARIABLE_CACHE_ENTRY* cache, UINTN count, uint32_t mask);
