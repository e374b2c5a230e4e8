// The HII string protocol: strings of a package list by id and language, new strings, changed
// strings, and the languages a package list carries.
#pragma once

#include "uefi/hii_font.h"
#include "uefi/hii_package.h"

inline constexpr EFI_GUID kHiiStringProtocolGuid = {
    0x0fd96974, 0x23aa, 0x4cdc, {0xb9, 0xcb, 0x98, 0xd1, 0x77, 0x50, 0x32, 0x2a}};

struct EFI_HII_STRING_PROTOCOL;

using EFI_HII_NEW_STRING = EFI_STATUS(EFIAPI*)(const EFI_HII_STRING_PROTOCOL* self,
                                               EFI_HII_HANDLE package_list,
                                               EFI_STRING_ID* string_id, const CHAR8* language,
                                               const CHAR16* language_name, const CHAR16* string,
                                               const EFI_FONT_INFO* string_font_info);
// `string_size` is in bytes, the terminator included.
using EFI_HII_GET_STRING = EFI_STATUS(EFIAPI*)(const EFI_HII_STRING_PROTOCOL* self,
                                               const CHAR8* language, EFI_HII_HANDLE package_list,
                                               EFI_STRING_ID string_id, CHAR16* string,
                                               UINTN* string_size,
                                               EFI_FONT_INFO** string_font_info);
using EFI_HII_SET_STRING = EFI_STATUS(EFIAPI*)(const EFI_HII_STRING_PROTOCOL* self,
                                               EFI_HII_HANDLE package_list, EFI_STRING_ID string_id,
                                               const CHAR8* language, const CHAR16* string,
                                               const EFI_FONT_INFO* string_font_info);
// The languages, separated by ';', as one terminated ASCII string.
using EFI_HII_GET_LANGUAGES = EFI_STATUS(EFIAPI*)(const EFI_HII_STRING_PROTOCOL* self,
                                                  EFI_HII_HANDLE package_list, CHAR8* languages,
                                                  UINTN* languages_size);
using EFI_HII_GET_2ND_LANGUAGES = EFI_STATUS(EFIAPI*)(const EFI_HII_STRING_PROTOCOL* self,
                                                      EFI_HII_HANDLE package_list,
                                                      const CHAR8* primary_language,
                                                      CHAR8* secondary_languages,
                                                      UINTN* secondary_languages_size);

struct EFI_HII_STRING_PROTOCOL {
  EFI_HII_NEW_STRING new_string;
  EFI_HII_GET_STRING get_string;
  EFI_HII_SET_STRING set_string;
  EFI_HII_GET_LANGUAGES get_languages;
  EFI_HII_GET_2ND_LANGUAGES get_secondary_languages;
};
static_assert(sizeof(EFI_HII_STRING_PROTOCOL) == 40);
