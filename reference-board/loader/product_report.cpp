#include "reference-board/loader/product_report.h"

#include <cstring>
#include <vector>

#include "reference-board/common/board_log.h"
#include "uefi/hii_database.h"
#include "uefi/hii_string.h"

namespace {

// The product's package is the one that speaks all of the product's nine languages.
constexpr const char* kProductLanguages = "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR";
constexpr EFI_STRING_ID kLanguageNameToken = 1;
constexpr const char* kReportedLanguages[] = {"en-US", "fr-FR"};
constexpr size_t kUtf8Capacity = 160;

std::vector<EFI_HII_HANDLE> StringPackageLists(EFI_HII_DATABASE_PROTOCOL* database) {
  UINTN size = 0;
  std::vector<EFI_HII_HANDLE> handles;
  if (database->list_package_lists(database, EFI_HII_PACKAGE_STRINGS, nullptr, &size, nullptr) !=
      EFI_BUFFER_TOO_SMALL) {
    return handles;
  }
  handles.resize(size / sizeof(EFI_HII_HANDLE));
  if (EFI_ERROR(database->list_package_lists(database, EFI_HII_PACKAGE_STRINGS, nullptr, &size,
                                             handles.data()))) {
    handles.clear();
  }
  return handles;
}

bool SpeaksProductLanguages(EFI_HII_STRING_PROTOCOL* strings, EFI_HII_HANDLE list) {
  char languages[256] = {};
  UINTN size = sizeof(languages);
  if (EFI_ERROR(strings->get_languages(strings, list, languages, &size))) return false;
  return std::strcmp(languages, kProductLanguages) == 0;
}

// UTF-16 to UTF-8 for the trace; characters outside the basic plane do not occur in it.
void ToUtf8(const CHAR16* text, char* out, size_t capacity) {
  size_t at = 0;
  for (; *text != 0 && at + 4 < capacity; ++text) {
    const uint32_t c = *text;
    if (c < 0x80) {
      out[at++] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[at++] = static_cast<char>(0xC0 | c >> 6);
      out[at++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[at++] = static_cast<char>(0xE0 | c >> 12);
      out[at++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out[at++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out[at] = '\0';
}

void ReportProductStrings(EFI_BOOT_SERVICES* boot) {
  EFI_HII_DATABASE_PROTOCOL* database = nullptr;
  EFI_HII_STRING_PROTOCOL* strings = nullptr;
  if (EFI_ERROR(boot->locate_protocol(&kHiiDatabaseProtocolGuid, nullptr,
                                      reinterpret_cast<void**>(&database))) ||
      EFI_ERROR(boot->locate_protocol(&kHiiStringProtocolGuid, nullptr,
                                      reinterpret_cast<void**>(&strings)))) {
    BoardLog("no HII database or string protocol");
    return;
  }
  for (EFI_HII_HANDLE list : StringPackageLists(database)) {
    if (!SpeaksProductLanguages(strings, list)) continue;
    for (const char* language : kReportedLanguages) {
      CHAR16 text[64] = {};
      UINTN size = sizeof(text);
      const EFI_STATUS status =
          strings->get_string(strings, language, list, kLanguageNameToken, text, &size, nullptr);
      char utf8[kUtf8Capacity];
      ToUtf8(EFI_ERROR(status) ? u"?" : text, utf8, sizeof(utf8));
      BoardLog("product string %u in %s: %s", kLanguageNameToken, language, utf8);
    }
    return;
  }
  BoardLog("the product's string package is not registered");
}

}  // namespace

POST_MANAGER_PROTOCOL* ReportProduct(EFI_BOOT_SERVICES* boot) {
  POST_MANAGER_PROTOCOL* post_manager = nullptr;
  if (EFI_ERROR(boot->locate_protocol(&kPostManagerProtocolGuid, nullptr,
                                      reinterpret_cast<void**>(&post_manager)))) {
    BoardLog("the product did not load: no POST-manager protocol");
    return nullptr;
  }
  BoardLog("the product is loaded: POST-manager protocol present");
  ReportProductStrings(boot);
  return post_manager;
}
