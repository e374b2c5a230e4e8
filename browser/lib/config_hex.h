// The hexadecimal fields of HII configuration strings ("GUID=", "NAME=", "PATH=" and the block
// values): digits to bytes and to UTF-16 names. Configuration strings come from other drivers,
// so every reader checks that the digits it needs are there.
#pragma once

#include "uefi/base.h"

// True when `text` begins with `count` hexadecimal digits (a terminator counts as a non-digit).
bool HasHexDigits(const CHAR16* text, UINTN count);

// The number of hexadecimal digits at the start of `text`.
UINTN CountHexDigits(const CHAR16* text);

// Pairs of digits, the first the high four bits, become one byte each; an odd last digit becomes
// a byte by itself. Returns false, with nothing more written, at the first non-digit.
bool ConfigHexToBytes(const CHAR16* text, UINTN digits, uint8_t* output);

// Groups of four digits, the first most significant, become one UTF-16 character each, until a
// group holds a non-digit or *capacity - 1 characters were made. The output is terminated and
// *capacity set to the number of characters made. A capacity of 0 writes nothing.
void ConfigHexToName(const CHAR16* text, UINTN* capacity, CHAR16* output);
