// The platform's languages, in the order of "PlatformLangCodes": what setup offers in its
// language control and the languages into which the engine writes every string it makes. POST
// loads the list; the engine and the front end read it.
#pragma once

#include "uefi/base.h"

struct LANGUAGE_ENTRY {
  char* ascii_code;  // e.g. "en-US"
  CHAR16* code;      // the same, widened
  CHAR16* display_name;
  uint16_t name_token;  // the token of the driver's package that holds the display name
};

extern LANGUAGE_ENTRY* gLanguageList;
extern UINTN gLanguageCount;
