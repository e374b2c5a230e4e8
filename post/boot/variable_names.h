// Walking the names of every NVRAM variable, and telling the names of load and key options apart
// (Boot####, Driver####, Key####, in any letter case) through the firmware's collation protocol.
#pragma once

#include <cstdint>

#include "uefi/unicode_collation.h"

enum OPTION_NAME_KIND : uint8_t {
  kNotAnOptionName,
  kBootOptionName,
  kDriverOptionName,
  kKeyOptionName,
};

// Calls `visit` for each name that GetNextVariableName lists. EFI_SUCCESS when the listing ran to
// its end (EFI_NOT_FOUND); any other failure of the listing stops it and is returned.
template <typename Visit>
EFI_STATUS ForEachVariableName(Visit visit);

// The kind of option a variable name stands for, with its number.
OPTION_NAME_KIND ClassifyOptionName(EFI_UNICODE_COLLATION_PROTOCOL* collation, const CHAR16* name,
                                    uint16_t* number);

// The listing itself: `visit` is called with `context` and each name.
EFI_STATUS ListVariableNames(void (*visit)(void* context, const CHAR16* name), void* context);

template <typename Visit>
EFI_STATUS ForEachVariableName(Visit visit) {
  return ListVariableNames(
      [](void* context, const CHAR16* name) { (*static_cast<Visit*>(context))(name); }, &visit);
}
