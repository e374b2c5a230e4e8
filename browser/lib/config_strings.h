// Pieces of HII configuration strings: finding elements, removing the "VALUE=" elements of a
// result to make it a request, and the handle that a "PATH=" element names.
#pragma once

#include "uefi/base.h"

// The first character after `element` (e.g. u"&PATH=") in `config`, or null.
const CHAR16* FindConfigElement(const CHAR16* config, const CHAR16* element);

// Removes every "&VALUE=..." element (up to, not including, the next "&") from the string in
// place. `buffer_size` is the size in bytes of the string's buffer.
EFI_STATUS StripConfigValues(CHAR16* config, UINTN buffer_size);

// The handle of the device path that the "PATH=" element holds. EFI_NOT_FOUND without such an
// element or for a path that is not sound.
EFI_STATUS ConfigPathToHandle(const CHAR16* config, EFI_HANDLE* handle);

// The block size that a configuration's "&OFFSET=" and "&WIDTH=" pairs reach.
UINTN ConfigBlockExtent(const CHAR16* config);
