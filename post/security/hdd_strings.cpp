// The drives' names enter the driver's own string package in each of its languages, so that the
// drive-security page shows them whatever the platform language.
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "post/security/hdd_security.h"
#include "uefi/hii_string.h"

namespace {

constexpr UINTN kLanguageCodeChars = 16;

const EFI_HII_STRING_PROTOCOL* gHiiString = nullptr;
char* gOwnLanguages = nullptr;

}  // namespace

EFI_STRING_ID AddStringAllLanguages(EFI_HII_HANDLE package, const CHAR16* text) {
  if (gHiiString == nullptr) {
    void* interface = nullptr;
    if (EFI_ERROR(gBootServices->locate_protocol(&kHiiStringProtocolGuid, nullptr, &interface))) {
      return 0;
    }
    gHiiString = static_cast<const EFI_HII_STRING_PROTOCOL*>(interface);
  }
  if (gOwnLanguages == nullptr) {
    UINTN size = 0;
    if (gHiiString->get_languages(gHiiString, package, nullptr, &size) != EFI_BUFFER_TOO_SMALL) {
      return 0;
    }
    auto* languages = static_cast<char*>(AllocZeroedBuffer(size + 1));
    if (languages == nullptr) return 0;
    if (EFI_ERROR(gHiiString->get_languages(gHiiString, package, languages, &size))) {
      FreePoolBuffer(languages);
      return 0;
    }
    gOwnLanguages = languages;
  }
  EFI_STRING_ID token = 0;
  for (const char* at = gOwnLanguages; *at != 0;) {
    char language[kLanguageCodeChars] = {};
    UINTN length = 0;
    while (at[length] != 0 && at[length] != ';') {
      if (length + 1 < kLanguageCodeChars) language[length] = at[length];
      ++length;
    }
    const EFI_STATUS status =
        token == 0
            ? gHiiString->new_string(gHiiString, package, &token, language, nullptr, text, nullptr)
            : gHiiString->set_string(gHiiString, package, token, language, text, nullptr);
    if (EFI_ERROR(status)) break;
    at += length;
    if (*at == ';') ++at;
  }
  return token;
}
