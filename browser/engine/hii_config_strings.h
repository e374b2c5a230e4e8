// HII configuration strings for the setup variables that belong to drivers: buffer stores and
// name/value stores are reached only through configuration routing and the owner's
// configuration access. This module builds <ConfigHdr> and requests for a variable record,
// reads a byte range of such a variable, writes one back whole, applies a <ConfigResp> to a
// buffer, and converts between hexadecimal text and bytes in the orders those strings use.
// Configuration strings come from other drivers: every reader checks digits and bounds.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// A new pool <ConfigHdr> of the variable ("GUID=", "&NAME=", "&PATH=" of the owner's device
// path) and its size in bytes, terminator included.
EFI_STATUS GetConfigHeader(const VARIABLE_RECORD* variable, CHAR16** header, UINTN* size);
// Writes the <ConfigHdr> of the variable, named `name`, for the owner `driver` into `buffer` of
// *size bytes. EFI_BUFFER_TOO_SMALL with the size needed in *size.
EFI_STATUS BuildConfigHeader(CHAR16* buffer, UINTN* size, const VARIABLE_RECORD* variable,
                             const CHAR16* name, EFI_HANDLE driver);
// Replaces the pool string *string by a copy with "&OFFSET=%x&WIDTH=%x" appended; *size is the
// new size in bytes.
EFI_STATUS AppendOffsetWidth(CHAR16** string, UINTN* size, UINTN offset, UINTN width);

// Reads `width` bytes at `offset` of a driver's variable into a new pool buffer of exactly
// `width` bytes (a shorter answer is zero-extended). EFI_NOT_FOUND for an answer without the
// expected fields.
EFI_STATUS ReadVariableByConfig(const VARIABLE_RECORD* variable, uint8_t** bytes, UINTN offset,
                                UINTN width);
// Writes a driver's whole variable through configuration routing. "UndiNVData" is never
// written: success without a call.
EFI_STATUS WriteVariableByConfig(const VARIABLE_RECORD* variable, const void* data, UINTN size);

// EFI_SUCCESS when the answer begins with "GUID=" and holds "&NAME=", "&PATH=" and, for a buffer
// store, "&OFFSET=", "&WIDTH=", "&VALUE=", in this order; else EFI_NOT_FOUND.
EFI_STATUS CheckConfigResponse(const CHAR16* response, bool name_value);

// Number hex to a pool buffer (*buffer, *size bytes), grown when it is too small; *size is then
// the number of bytes the digits fill.
EFI_STATUS ConfigHexToBuffer(uint8_t** buffer, UINTN* size, const CHAR16* text);
// A value of exactly `width` bytes into *buffer (grown to at least `width`): number hex up to
// 8 bytes, text hex above. Fewer digits are zero-extended, more are cut to the width.
EFI_STATUS ConfigHexToValue(uint8_t** buffer, UINTN* size, const CHAR16* text, UINTN width);

// BlockToConfig of the whole block of a buffer store, after `header`; a name/value store gives
// EFI_UNSUPPORTED. The result is the routing's pool string.
EFI_STATUS BlockToConfigString(const VARIABLE_RECORD* variable, const uint8_t* block,
                               const CHAR16* header, CHAR16** config);

// Applies every "&OFFSET=..&WIDTH=..&VALUE=.." block of a <ConfigResp> to `buffer` of `size`
// bytes, each at its offset. EFI_INVALID_PARAMETER, with nothing written, for a block without
// its digits; blocks that reach past `size` are not written and give EFI_BAD_BUFFER_SIZE after
// the others are applied; EFI_NOT_FOUND without any block.
EFI_STATUS ParseConfigValue(uint8_t* buffer, UINTN size, const CHAR16* config);

// Text conversions. The leading hexadecimal digits of `text` are taken (*digits out).
// Number hex, least significant byte first: (digits + 1) / 2 bytes.
EFI_STATUS HexStringToBuffer(uint8_t* bytes, UINTN* size, const CHAR16* text, UINTN* digits);
// Text hex, four digits to one UTF-16 unit (first two the high byte): 2 bytes per whole group;
// digits past the last whole group are ignored.
EFI_STATUS HexToUtf16Buffer(uint8_t* bytes, UINTN* size, const CHAR16* text, UINTN* digits);
// Terminates `text` at `end` and fills it backwards from end - 1 with two upper-case digits per
// byte from the first byte on, so the last byte's digits come first. *count: digits written.
void BufferToHexString(CHAR16* text, UINTN* count, const uint8_t* bytes, UINTN length, UINTN end);
// A name/value value as its "&name=" text in a new pool string: number hex up to 8 bytes, text
// hex above. *size in bytes, terminator included.
EFI_STATUS ValueToNameValueHex(CHAR16** text, UINTN* size, const uint8_t* bytes, UINTN length);
// Character hex of a name (four lower-case digits a character). EFI_BUFFER_TOO_SMALL with the
// size needed.
EFI_STATUS NameToConfigHex(CHAR16* text, UINTN* size, const CHAR16* name);
// Byte hex in memory order, lower-case; `text` holds 2 x length + 1 characters.
void BytesToConfigHex(CHAR16* text, const uint8_t* bytes, UINTN length);
