#include "browser/engine/language_list.h"

LANGUAGE_ENTRY* gLanguageList = nullptr;
UINTN gLanguageCount = 0;
