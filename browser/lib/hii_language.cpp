/*
 * Fetches HII strings by trying one chosen language first and, if the protocol rejects it, the
 * languages of the package list in turn. The held platform language and the located protocol are
 * shared between calls, and gBootServices must be set before the first look-up. Temporary language
 * strings are pool copies owned by PoolPtr, while the held one lives until a reload or
 * ReleasePlatformLanguage.
 */
#include "browser/lib/hii_language.h"

#include <cstring>
#include <string_view>

#include "browser/lib/firmware_services.h"
#include "browser/lib/language_match.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/lib/wide_string.h"
#include "uefi/global_variable.h"
#include "uefi/hii_string.h"

namespace {

constexpr char kLanguageSeparator = ';';

char* gHeldPlatformLanguage = nullptr;  // pool copy, terminated
EFI_HII_STRING_PROTOCOL* gLibraryHiiString = nullptr;

// Null when the protocol cannot be located; a failure is not remembered, so the next call tries
// again.
EFI_HII_STRING_PROTOCOL* HiiString() {
  if (gLibraryHiiString == nullptr &&
      EFI_ERROR(gBootServices->locate_protocol(&kHiiStringProtocolGuid, nullptr,
                                               reinterpret_cast<void**>(&gLibraryHiiString)))) {
    gLibraryHiiString = nullptr;
  }
  return gLibraryHiiString;
}

char* CopyOf(std::string_view text) {
  auto* copy = static_cast<char*>(AllocatePoolBuffer(text.size() + 1));
  if (copy == nullptr) return nullptr;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  return copy;
}

// The first entry of a language list, as a new pool copy.
char* FirstEntry(const char* supported) {
  // Without a separator find gives npos and substr takes the whole text; "en-US;fr-FR" gives
  // "en-US".
  const std::string_view list(supported);
  return CopyOf(list.substr(0, list.find(kLanguageSeparator)));
}

EFI_STATUS GetStringChoosing(EFI_HII_HANDLE package_list, EFI_STRING_ID string_id,
                             const char* preferred, UINTN* size, CHAR16* string) {
  EFI_HII_STRING_PROTOCOL* hii_string = HiiString();
  if (hii_string == nullptr || size == nullptr) return EFI_NOT_FOUND;
  const PoolPtr<char> supported(GetPackageLanguages(package_list));
  if (supported == nullptr) return EFI_NOT_FOUND;
  const PoolPtr<char> first(FirstEntry(supported.get()));
  const char* platform = GetCurrentPlatformLanguage(false);
  const PoolPtr<char> language(SelectBestLanguage(
      supported.get(), {preferred, platform, kFallbackLanguage, kFallbackLanguage, first.get()}));
  if (language == nullptr) return EFI_NOT_FOUND;
  const EFI_STATUS status = hii_string->get_string(hii_string, language.get(), package_list,
                                                   string_id, string, size, nullptr);
  // Other results, EFI_BUFFER_TOO_SMALL among them, go straight to the caller.
  if (status != EFI_INVALID_LANGUAGE) return status;
  // The walk cuts up `supported`, which is allowed here because `language` is a separate copy and
  // nothing reads the list afterwards.
  return GetStringInAnyLanguage(supported.get(), package_list, string_id, string, size);
}

}  // namespace

const char* GetCurrentPlatformLanguage(bool reload) {
  if (gHeldPlatformLanguage != nullptr && !reload) return gHeldPlatformLanguage;
  void* value = nullptr;
  UINTN size = 0;
  const EFI_STATUS status =
      GetVariableWithRealloc(kPlatformLangVariable, &kGlobalVariableGuid, nullptr, &size, &value);
  // A reload invalidates pointers returned earlier from the held copy, even when the variable can
  // no longer be read.
  FreeAndNull(&gHeldPlatformLanguage);
  if (!EFI_ERROR(status) && value != nullptr) {
    // The variable's bytes need not end with a terminator; the copy does.
    const auto* text = static_cast<const char*>(value);
    gHeldPlatformLanguage = CopyOf(std::string_view(text, strnlen(text, size)));
  }
  FreePoolBuffer(value);
  // The fallback is not stored, so the next call tries the variable again.
  return gHeldPlatformLanguage != nullptr ? gHeldPlatformLanguage : kFallbackLanguage;
}

char* GetPackageLanguages(EFI_HII_HANDLE package_list) {
  EFI_HII_STRING_PROTOCOL* hii_string = HiiString();
  if (hii_string == nullptr) return nullptr;
  UINTN size = 0;
  // With a size of 0 the protocol is expected to refuse and report the bytes needed; any other
  // answer, success included, counts as no languages.
  if (hii_string->get_languages(hii_string, package_list, nullptr, &size) != EFI_BUFFER_TOO_SMALL) {
    return nullptr;
  }
  // The extra zeroed byte ends the text even if the protocol fills the whole size.
  auto* languages = static_cast<char*>(AllocZeroedBuffer(size + 1));
  if (languages == nullptr) return nullptr;
  if (EFI_ERROR(hii_string->get_languages(hii_string, package_list, languages, &size))) {
    FreePoolBuffer(languages);
    return nullptr;
  }
  return languages;
}

char* SelectBestLanguage(const char* supported, std::initializer_list<const char*> candidates) {
  if (supported == nullptr) return nullptr;
  const std::string_view chosen = FindBestLanguage(supported, candidates);
  return chosen.empty() ? nullptr : CopyOf(chosen);
}

EFI_STATUS GetStringInAnyLanguage(char* supported, EFI_HII_HANDLE package_list,
                                  EFI_STRING_ID string_id, CHAR16* string, UINTN* size) {
  EFI_HII_STRING_PROTOCOL* hii_string = HiiString();
  if (hii_string == nullptr || supported == nullptr) return EFI_NOT_FOUND;
  // This start value lets the loop begin and is also the answer for an empty list.
  EFI_STATUS status = EFI_INVALID_LANGUAGE;
  for (char* language = supported; *language != 0 && status == EFI_INVALID_LANGUAGE;) {
    char* end = language;
    while (*end != 0 && *end != kLanguageSeparator) ++end;
    // Noted before the cut, since afterwards a separator and the real end are both 0. With
    // "en-US;fr-FR" the first pass cuts at index 5 and goes on at index 6.
    const bool last = *end == 0;
    *end = 0;
    status = hii_string->get_string(hii_string, language, package_list, string_id, string, size,
                                    nullptr);
    if (last) break;
    language = end + 1;
  }
  return status;
}

EFI_STATUS GetStringForLanguage(EFI_HII_HANDLE package_list, EFI_STRING_ID string_id,
                                const char* preferred, UINTN* size, CHAR16* string) {
  if (gHeldPlatformLanguage == nullptr) GetCurrentPlatformLanguage(false);
  return GetStringChoosing(package_list, string_id, preferred, size, string);
}

EFI_STATUS GetStringForPlatformLanguage(EFI_HII_HANDLE package_list, EFI_STRING_ID string_id,
                                        UINTN* size, CHAR16* string) {
  // The reload comes first because GetStringChoosing takes whatever copy is held.
  GetCurrentPlatformLanguage(true);
  return GetStringChoosing(package_list, string_id, nullptr, size, string);
}

void ReleasePlatformLanguage() { FreeAndNull(&gHeldPlatformLanguage); }
