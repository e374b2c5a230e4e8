#include "browser/engine/hii_string.h"

#include <cstring>

#include "browser/engine/hii_protocols.h"
#include "browser/engine/language_list.h"
#include "browser/lib/hii_language.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "uefi/global_variable.h"

EFI_HII_HANDLE gEngineHiiHandle = nullptr;
char gPlatformLanguage[kPlatformLanguageBytes] = {};

namespace {

// The language code that the package builder may give a package list's default strings.
constexpr char kDefaultLanguageCode[] = "DEFAULT_LANGUAGE_CODE";
constexpr UINTN kLanguagesFirstTry = 4096;

using LanguageCode = char[kPlatformLanguageBytes];

EFI_HII_HANDLE Resolve(EFI_HII_HANDLE package_list) {
  return package_list == kEngineOwnPackage ? gEngineHiiHandle : package_list;
}

// Language codes are ASCII; a longer code is cut, and the copy is always terminated.
void ToAscii(const CHAR16* code, LanguageCode& out) {
  size_t i = 0;
  for (; code[i] != 0 && i + 1 < kPlatformLanguageBytes; ++i) out[i] = static_cast<char>(code[i]);
  out[i] = 0;
}

void LoadPlatformLanguage() {
  UINTN size = 0;
  const PoolPtr<char> value(static_cast<char*>(
      ReadNvramVariable(kPlatformLangVariable, &kGlobalVariableGuid, nullptr, &size)));
  std::memset(gPlatformLanguage, 0, sizeof(gPlatformLanguage));
  if (value == nullptr) return;
  const size_t length =
      strnlen(value.get(), size < kPlatformLanguageBytes - 1 ? size : kPlatformLanguageBytes - 1);
  std::memcpy(gPlatformLanguage, value.get(), length);
}

// One way of fetching the string: through the best-language choice for `language`, or straight
// from the string protocol for a fixed code.
struct StringSource {
  EFI_HII_HANDLE package_list;
  EFI_STRING_ID token;
  const char* language;
  bool exact_code;

  EFI_STATUS Get(UINTN* size, CHAR16* string) const {
    if (!exact_code) return GetStringForLanguage(package_list, token, language, size, string);
    return gHiiString->get_string(gHiiString, language, package_list, token, string, size, nullptr);
  }
};

bool HasSize(EFI_STATUS status, UINTN size) {
  return (status == EFI_BUFFER_TOO_SMALL || !EFI_ERROR(status)) && size != 0;
}

char* PackageLanguages(EFI_HII_HANDLE package_list) {
  UINTN size = kLanguagesFirstTry;
  auto* languages = static_cast<char*>(AllocZeroedBuffer(size + 1));
  if (languages == nullptr) return nullptr;
  EFI_STATUS status = gHiiString->get_languages(gHiiString, package_list, languages, &size);
  if (status == EFI_BUFFER_TOO_SMALL) {
    FreePoolBuffer(languages);
    languages = static_cast<char*>(AllocZeroedBuffer(size + 1));
    if (languages == nullptr) return nullptr;
    status = gHiiString->get_languages(gHiiString, package_list, languages, &size);
  }
  if (EFI_ERROR(status) || languages[0] == 0) {
    FreePoolBuffer(languages);
    return nullptr;
  }
  return languages;
}

}  // namespace

CHAR16* GetHiiString(EFI_HII_HANDLE package_list, EFI_STRING_ID token, const CHAR16* language) {
  if (EFI_ERROR(LocateHiiProtocols())) return nullptr;
  package_list = Resolve(package_list);

  LanguageCode code = {};
  if (language != nullptr) {
    ToAscii(language, code);
  } else {
    if (gPlatformLanguage[0] == 0) LoadPlatformLanguage();
    std::memcpy(code, gPlatformLanguage, sizeof(code));
  }
  if (code[0] == 0) return nullptr;

  StringSource source = {package_list, token, code, false};
  UINTN size = 0;
  EFI_STATUS status = source.Get(&size, nullptr);
  CHAR16 empty[1] = {};
  if (status == EFI_INVALID_PARAMETER) {
    // Some string protocols refuse a size query without a buffer.
    size = sizeof(empty);
    status = source.Get(&size, empty);
    if (!EFI_ERROR(status)) return static_cast<CHAR16*>(AllocZeroedBuffer(sizeof(empty)));
  }
  for (const char* fallback : {kDefaultLanguageCode, kFallbackLanguage}) {
    if (HasSize(status, size)) break;
    source = {package_list, token, fallback, true};
    size = 0;
    status = source.Get(&size, nullptr);
  }
  if (!HasSize(status, size)) return nullptr;

  auto* string = static_cast<CHAR16*>(AllocZeroedBuffer(size));
  if (string == nullptr) return nullptr;
  if (EFI_ERROR(source.Get(&size, string))) FreeAndNull(&string);
  return string;
}

EFI_STRING_ID HiiSetStringForLanguage(EFI_HII_HANDLE package_list, EFI_STRING_ID token,
                                      const CHAR16* language, const CHAR16* string) {
  if (string == nullptr || language == nullptr || EFI_ERROR(LocateHiiProtocols())) {
    return kStringWriteFailed;
  }
  package_list = Resolve(package_list);
  const PoolPtr<char> languages(PackageLanguages(package_list));
  if (languages == nullptr) return kStringWriteFailed;
  LanguageCode code = {};
  ToAscii(language, code);
  const PoolPtr<char> best(SelectBestLanguage(languages.get(), {code}));
  if (best == nullptr) return kStringWriteFailed;
  if (token == 0) {
    EFI_STRING_ID made = 0;
    if (EFI_ERROR(gHiiString->new_string(gHiiString, package_list, &made, best.get(), nullptr,
                                         string, nullptr))) {
      return kStringWriteFailed;
    }
    return made;
  }
  if (EFI_ERROR(
          gHiiString->set_string(gHiiString, package_list, token, best.get(), string, nullptr))) {
    return kStringWriteFailed;
  }
  return token;
}

EFI_STRING_ID AddOrUpdateString(EFI_HII_HANDLE package_list, const CHAR16* string) {
  if (gLanguageCount == 0) return kStringWriteFailed;
  const EFI_STRING_ID first =
      HiiSetStringForLanguage(package_list, 0, gLanguageList[0].code, string);
  if (first == kStringWriteFailed) return kStringWriteFailed;
  EFI_STRING_ID token = first;
  for (UINTN i = 1; i < gLanguageCount; ++i) {
    if (HiiSetStringForLanguage(package_list, token, gLanguageList[i].code, string) == token) {
      continue;
    }
    // This language does not know the token: a new one is made here and written everywhere.
    const EFI_STRING_ID made =
        HiiSetStringForLanguage(package_list, 0, gLanguageList[i].code, string);
    if (made == kStringWriteFailed) return first;
    token = made;
    for (UINTN j = 0; j < gLanguageCount; ++j) {
      if (j != i) HiiSetStringForLanguage(package_list, token, gLanguageList[j].code, string);
    }
  }
  return token;
}
