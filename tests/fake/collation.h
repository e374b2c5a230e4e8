// A small collation for the tests: MetaiMatch with literal characters and [x-y] classes,
// case-insensitively, which is what Boot####, Driver#### and Key#### names need.
#pragma once

#include "uefi/unicode_collation.h"

BOOLEAN EFIAPI FakeMetaiMatch(EFI_UNICODE_COLLATION_PROTOCOL* self, CHAR16* string,
                              CHAR16* pattern);
