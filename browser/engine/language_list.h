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

// Rebuilds the list from "PlatformLangCodes", else "PlatformLang", else "en-US": each code with
// its own name (string 1 of the driver's package in that language) registered under a token of
// the driver's package in every language of the list. The list stays as it was when memory runs
// out.
void LoadPlatformLanguages();
// Frees the list and empties it.
void FreePlatformLanguages();
