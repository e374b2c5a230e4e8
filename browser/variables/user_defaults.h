// The user's own defaults: an image of the cached values of the setup variables, kept as the
// value of the user-defaults slot, and restored from it on request.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// One variable of the image: a 102-byte header, then `size` data bytes. A stored format.
#pragma pack(push, 1)
struct USER_DEFAULTS_RECORD {
  uint32_t slot;
  uint16_t size;
  EFI_GUID guid;
  CHAR16 name[kVariableNameCharacters];  // terminated, the rest zero
};
#pragma pack(pop)
static_assert(sizeof(USER_DEFAULTS_RECORD) == 102);
static_assert(offsetof(USER_DEFAULTS_RECORD, size) == 4);
static_assert(offsetof(USER_DEFAULTS_RECORD, guid) == 6);
static_assert(offsetof(USER_DEFAULTS_RECORD, name) == 22);

// Builds the image from every cached value (the order and bookkeeping slots excepted), keeps it
// in the cache and writes it to its store.
EFI_STATUS SaveUserDefaults();
// Copies every record of the cached image that fits a variable into its cache entry; the
// password fields are never changed. Runs HOOK_AFTER_RESTORE_USER_DEFAULTS.
EFI_STATUS LoadUserDefaults();
