#include "frontend/hii_format.h"

#include "browser/engine/hii_protocols.h"
#include "browser/lib/pool.h"

namespace {

// The package's language codes, ASCII separated by ';', into a terminated buffer of their own.
// Any answer of the size query but EFI_BUFFER_TOO_SMALL is the caller's answer too.
EFI_STATUS GetLanguages(EFI_HII_HANDLE handle, PoolPtr<char>* languages) {
  UINTN size = 0;
  const EFI_STATUS status = gHiiString->get_languages(gHiiString, handle, nullptr, &size);
  if (status != EFI_BUFFER_TOO_SMALL) return status;
  *languages = AllocateZeroedPool<char>(size + 1);
  if (*languages == nullptr) return EFI_OUT_OF_RESOURCES;
  return gHiiString->get_languages(gHiiString, handle, languages->get(), &size);
}

// SetString of one language, without font information.
EFI_STATUS SetString(EFI_HII_HANDLE handle, EFI_STRING_ID token, char* language,
                     const CHAR16* text) {
  return gHiiString->set_string(gHiiString, handle, token, language, text, nullptr);
}

}  // namespace

EFI_STATUS StoreHiiStringAllLanguages(EFI_HII_HANDLE handle, EFI_STRING_ID token,
                                      const CHAR16* text) {
  if (gHiiString == nullptr) return EFI_NOT_READY;
  PoolPtr<char> languages;
  EFI_STATUS status = GetLanguages(handle, &languages);
  if (EFI_ERROR(status)) return status;
  char* start = languages.get();
  for (char* p = start;; ++p) {
    if (*p != ';' && *p != 0) continue;
    const bool last = *p == 0;
    *p = 0;
    if (*start != 0) {
      status = SetString(handle, token, start, text);
      if (EFI_ERROR(status)) return status;
    }
    if (last) return EFI_SUCCESS;
    start = p + 1;
  }
}
