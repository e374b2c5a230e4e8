// The HII string protocol of the fake firmware, over the string packages stored in its HII
// database: strings by id and language tag (an exact tag; "en" does not find "en-US"), new and
// changed strings written back into the packages, and the languages of a package list.
#pragma once

#include "tests/fake/bound_protocol.h"
#include "uefi/hii_string.h"

class FakeHiiDatabase;

class FakeHiiString {
 public:
  explicit FakeHiiString(FakeHiiDatabase& database);

  EFI_HII_STRING_PROTOCOL* Protocol() { return &protocol_.protocol; }

  // Services (public for the protocol functions).
  EFI_STATUS NewString(EFI_HII_HANDLE list, EFI_STRING_ID* id, const CHAR8* language,
                       const CHAR16* string);
  EFI_STATUS GetString(const CHAR8* language, EFI_HII_HANDLE list, EFI_STRING_ID id, CHAR16* string,
                       UINTN* size, EFI_FONT_INFO** font_info);
  EFI_STATUS SetString(EFI_HII_HANDLE list, EFI_STRING_ID id, const CHAR8* language,
                       const CHAR16* string);
  EFI_STATUS GetLanguages(EFI_HII_HANDLE list, CHAR8* languages, UINTN* size);
  EFI_STATUS GetSecondaryLanguages(EFI_HII_HANDLE list, const CHAR8* primary, CHAR8* languages,
                                   UINTN* size);

 private:
  FakeHiiDatabase& database_;
  BOUND_PROTOCOL<EFI_HII_STRING_PROTOCOL, FakeHiiString> protocol_;
};
