// The working cache of the setup variables: one buffer per variable slot, in slot order. Setup
// reads and writes values here and writes them back to their stores only when the user saves.
#pragma once

#include "uefi/base.h"

// One variable's value in a cache; no buffer and size 0 for a variable without a value.
struct VARIABLE_CACHE_ENTRY {
  void* buffer;
  uint64_t size;
};
static_assert(sizeof(VARIABLE_CACHE_ENTRY) == 16);

extern VARIABLE_CACHE_ENTRY* gVariableCache;
extern UINTN gVariableCacheCount;

// Builds the working cache for the variable list, taking values from `defaults` when given.
// EFI_NOT_READY without a variable list, EFI_OUT_OF_RESOURCES when memory runs out.
EFI_STATUS BuildVariableCache(const VARIABLE_CACHE_ENTRY* defaults);

// Frees every buffer of the working cache and the cache itself.
void FreeVariableCache();
