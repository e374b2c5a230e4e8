// UTF-16 and ASCII string helpers of the setup code. Writers take the capacity of their buffer.
#pragma once

#include "uefi/base.h"

UINTN WideLength(const CHAR16* text);
UINTN AsciiLength(const char* text);

// A new pool copy of `text`, or null.
CHAR16* DuplicateWide(const CHAR16* text);

// Appends `tail` to the string in `buffer` of `capacity` characters (terminator included), as
// much as fits; the result is always terminated. Returns false when `tail` did not fit whole.
bool AppendString(CHAR16* buffer, UINTN capacity, const CHAR16* tail);

// Compares at most `count` characters: 0 when equal so far, else the difference of the first
// differing characters.
int CompareStringN(const CHAR16* first, const CHAR16* second, UINTN count);

// The first position of `needle` in `text` (an empty needle gives `text`), else null.
const CHAR16* FindSubstring(const CHAR16* text, const CHAR16* needle);

// Zeroes the characters of a typed secret, frees it and clears the pointer.
void WipeAndFreeString(CHAR16** text);
