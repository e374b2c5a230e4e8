#include "frontend/hii_format.h"

#include "browser/engine/hii_protocols.h"
#include "browser/lib/pool.h"

EFI_STATUS StoreHiiStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID token,
                                      const CHAR16* text) {
  if (gHiiString == nullptr) return EFI_NOT_READY;
  UINTN size = 0;
  EFI_STATUS status = gHiiString->get_languages(gHiiString, handle, nullptr, &size);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  auto* languages = static_cast<char*>(AllocZeroedBuffer(size + 1));
  if (languages == nullptr) return EFI_OUT_OF_RESOURCES;
  status = gHiiString->get_languages(gHiiString, handle, languages, &size);
  if (!EFI_ERROR(status)) {
    char* start = languages;
    for (char* p = languages;; ++p) {
      if (*p != ';' && *p != 0) continue;
      const bool last = *p == 0;
      *p = 0;
      if (*start != 0) {
        status = gHiiString->set_string(gHiiString, handle, token, start, text, nullptr);
        if (EFI_ERROR(status)) break;
      }
      if (last) break;
      start = p + 1;
    }
  }
  FreePoolBuffer(languages);
  return status;
}
