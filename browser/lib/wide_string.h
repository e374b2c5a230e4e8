// UTF-16 and ASCII string helpers of the setup code. Writers take the capacity of their buffer.
#pragma once

#include "uefi/base.h"

UINTN WideLength(const CHAR16* text);
UINTN AsciiLength(const char* text);

// A new pool copy of `text`, or null.
CHAR16* DuplicateString(const CHAR16* text);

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

// A new pool copy of an ASCII string, or null.
char* DuplicateAsciiString(const char* text);
// A new pool UTF-16 string with every byte of `text` widened, or null.
CHAR16* AsciiToUnicodeDup(const char* text);
// A new zero-filled pool ASCII string of the low byte of every character, or null.
char* UnicodeToAsciiDup(const CHAR16* text);

// The number bases that StringToNumber reads; base 32 stands for a signed decimal number.
inline constexpr UINTN kDecimalBase = 10;
inline constexpr UINTN kHexadecimalBase = 16;
inline constexpr UINTN kSignedDecimalBase = 32;
// The leading digits of `text` in `base`; any other base gives 0.
uint64_t StringToNumber(const CHAR16* text, UINTN base);

// Room for the text of FormatTwoDigits: a 10-byte buffer.
inline constexpr UINTN kTwoDigitsCharacters = 5;
// `value` with at least two digits ("07", "12") into `buffer`; returns `buffer`.
CHAR16* FormatTwoDigits(UINTN value, CHAR16* buffer);
