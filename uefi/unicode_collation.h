// The Unicode collation protocols, first and second version: case-insensitive comparison and
// pattern matching, case conversion, and FAT 8.3 name conversion. Both share one layout; the
// second names its languages with RFC 4646 tags, the first with ISO 639-2 codes.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID kUnicodeCollationProtocolGuid = {
    0x1d85cd7f, 0xf43d, 0x11d2, {0x9a, 0x0c, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};
inline constexpr EFI_GUID kUnicodeCollation2ProtocolGuid = {
    0xa4c751fc, 0x23ae, 0x4c3e, {0x92, 0xe9, 0x49, 0x64, 0xcf, 0x63, 0xf3, 0x49}};

struct EFI_UNICODE_COLLATION_PROTOCOL;

using EFI_UNICODE_COLLATION_STRICOLL = INTN(EFIAPI*)(EFI_UNICODE_COLLATION_PROTOCOL* self,
                                                     CHAR16* first, CHAR16* second);
using EFI_UNICODE_COLLATION_METAIMATCH = BOOLEAN(EFIAPI*)(EFI_UNICODE_COLLATION_PROTOCOL* self,
                                                          CHAR16* string, CHAR16* pattern);
using EFI_UNICODE_COLLATION_STRLWR = void(EFIAPI*)(EFI_UNICODE_COLLATION_PROTOCOL* self,
                                                   CHAR16* string);
using EFI_UNICODE_COLLATION_STRUPR = void(EFIAPI*)(EFI_UNICODE_COLLATION_PROTOCOL* self,
                                                   CHAR16* string);
using EFI_UNICODE_COLLATION_FATTOSTR = void(EFIAPI*)(EFI_UNICODE_COLLATION_PROTOCOL* self,
                                                     UINTN fat_size, CHAR8* fat, CHAR16* string);
using EFI_UNICODE_COLLATION_STRTOFAT = BOOLEAN(EFIAPI*)(EFI_UNICODE_COLLATION_PROTOCOL* self,
                                                        CHAR16* string, UINTN fat_size, CHAR8* fat);

struct EFI_UNICODE_COLLATION_PROTOCOL {
  EFI_UNICODE_COLLATION_STRICOLL stri_coll;
  EFI_UNICODE_COLLATION_METAIMATCH metai_match;
  EFI_UNICODE_COLLATION_STRLWR str_lwr;
  EFI_UNICODE_COLLATION_STRUPR str_upr;
  EFI_UNICODE_COLLATION_FATTOSTR fat_to_str;
  EFI_UNICODE_COLLATION_STRTOFAT str_to_fat;
  CHAR8* supported_languages;
};
static_assert(sizeof(EFI_UNICODE_COLLATION_PROTOCOL) == 56);

using EFI_UNICODE_COLLATION2_PROTOCOL = EFI_UNICODE_COLLATION_PROTOCOL;
