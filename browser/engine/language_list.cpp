#include "browser/engine/language_list.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "browser/string_tokens.h"
#include "uefi/global_variable.h"

LANGUAGE_ENTRY* gLanguageList = nullptr;
UINTN gLanguageCount = 0;

namespace {

constexpr char kFallbackCodes[] = "en-US";
constexpr char kCodeSeparator = ';';

// The ';'-separated codes that the list is made of, bounded by the variable's size (or its
// first zero); empty codes hold no language.
struct CODE_LIST {
  PoolPtr<char> bytes;
  UINTN size = 0;

  template <typename Visit>
  void ForEach(Visit visit) const {
    const char* text = bytes.get();
    UINTN start = 0;
    for (UINTN i = 0; i <= size; ++i) {
      if (i < size && text[i] != kCodeSeparator && text[i] != 0) continue;
      if (i > start) visit(text + start, i - start);
      if (i < size && text[i] == 0) return;
      start = i + 1;
    }
  }
};

CODE_LIST ReadCodes() {
  CODE_LIST codes;
  for (const CHAR16* name : {kPlatformLangCodesVariable, kPlatformLangVariable}) {
    codes.bytes.reset(
        static_cast<char*>(ReadNvramVariable(name, &kGlobalVariableGuid, nullptr, &codes.size)));
    UINTN languages = 0;
    codes.ForEach([&](const char*, UINTN) { ++languages; });
    if (languages != 0) return codes;
  }
  codes.size = sizeof(kFallbackCodes) - 1;
  codes.bytes = AllocatePool<char>(codes.size);
  if (codes.bytes == nullptr) {
    codes.size = 0;
  } else {
    std::memcpy(codes.bytes.get(), kFallbackCodes, codes.size);
  }
  return codes;
}

void FreeEntry(LANGUAGE_ENTRY* entry) {
  FreeAndNull(&entry->ascii_code);
  FreeAndNull(&entry->code);
  FreeAndNull(&entry->display_name);
}

void FreeList(LANGUAGE_ENTRY* list, UINTN count) {
  for (UINTN i = 0; list != nullptr && i < count; ++i) FreeEntry(&list[i]);
  FreePoolBuffer(list);
}

bool FillEntry(LANGUAGE_ENTRY* entry, const char* code, UINTN length) {
  entry->ascii_code = static_cast<char*>(AllocZeroedBuffer(length + 1));
  entry->code = static_cast<CHAR16*>(AllocZeroedBuffer((length + 1) * sizeof(CHAR16)));
  if (entry->ascii_code == nullptr || entry->code == nullptr) return false;
  for (UINTN i = 0; i < length; ++i) {
    entry->ascii_code[i] = code[i];
    entry->code[i] = static_cast<uint8_t>(code[i]);
  }
  // A package without that language's own name shows the code.
  entry->display_name = GetHiiString(kEngineOwnPackage, kStrLanguageName, entry->code);
  if (entry->display_name == nullptr) {
    entry->display_name = static_cast<CHAR16*>(AllocZeroedBuffer((length + 1) * sizeof(CHAR16)));
    if (entry->display_name == nullptr) return false;
    std::memcpy(entry->display_name, entry->code, length * sizeof(CHAR16));
  }
  return true;
}

}  // namespace

void LoadPlatformLanguages() {
  const CODE_LIST codes = ReadCodes();
  UINTN count = 0;
  codes.ForEach([&](const char*, UINTN) { ++count; });
  auto* list = static_cast<LANGUAGE_ENTRY*>(AllocZeroedBuffer(count * sizeof(LANGUAGE_ENTRY)));
  if (list == nullptr) return;  // the previous list stays
  UINTN filled = 0;
  bool complete = true;
  codes.ForEach([&](const char* code, UINTN length) {
    if (complete && !FillEntry(&list[filled++], code, length)) complete = false;
  });
  if (!complete) {
    FreeList(list, filled);
    return;
  }
  FreeList(gLanguageList, gLanguageCount);
  gLanguageList = list;
  gLanguageCount = count;
  // The names are registered once the list is whole, so that each is written into every
  // language of the new list.
  for (UINTN i = 0; i < count; ++i) {
    list[i].name_token = AddOrUpdateString(kEngineOwnPackage, list[i].display_name);
  }
}

void FreePlatformLanguages() {
  FreeList(gLanguageList, gLanguageCount);
  gLanguageList = nullptr;
  gLanguageCount = 0;
}
