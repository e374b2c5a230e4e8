/*
 * Serves the HII string protocol from the string packages held in the fake database. The free
 * functions pass each call to the FakeHiiString behind the protocol pointer. GetString and
 * GetLanguages read through a cache of parsed packages, while the writes parse the list, change
 * the string maps and store rebuilt bytes in the database. Those bytes are what counts: the cache
 * compares them on each lookup, so a write needs no step to refresh it.
 */
#include "tests/fake/hii_string.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/fake/hii_database.h"
#include "tests/fake/hii_package_builder.h"

namespace {

// Counted in characters; Text cuts a longer string off here, which also bounds the read when the
// terminator is missing.
constexpr size_t kLongestString = 64 * 1024;

EFI_STATUS EFIAPI NewString(const EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE list,
                            EFI_STRING_ID* id, const CHAR8* language, const CHAR16*,
                            const CHAR16* string, const EFI_FONT_INFO*) {
  // The language's display name and the font information are dropped, so neither reaches the
  // package.
  return OwnerOf<FakeHiiString>(self).NewString(list, id, language, string);
}
EFI_STATUS EFIAPI GetString(const EFI_HII_STRING_PROTOCOL* self, const CHAR8* language,
                            EFI_HII_HANDLE list, EFI_STRING_ID id, CHAR16* string, UINTN* size,
                            EFI_FONT_INFO** font_info) {
  return OwnerOf<FakeHiiString>(self).GetString(language, list, id, string, size, font_info);
}
EFI_STATUS EFIAPI SetString(const EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE list,
                            EFI_STRING_ID id, const CHAR8* language, const CHAR16* string,
                            const EFI_FONT_INFO*) {
  return OwnerOf<FakeHiiString>(self).SetString(list, id, language, string);
}
EFI_STATUS EFIAPI GetLanguages(const EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE list,
                               CHAR8* languages, UINTN* size) {
  return OwnerOf<FakeHiiString>(self).GetLanguages(list, languages, size);
}
EFI_STATUS EFIAPI GetSecondaryLanguages(const EFI_HII_STRING_PROTOCOL* self, EFI_HII_HANDLE list,
                                        const CHAR8* primary, CHAR8* languages, UINTN* size) {
  return OwnerOf<FakeHiiString>(self).GetSecondaryLanguages(list, primary, languages, size);
}

std::u16string Text(const CHAR16* string) {
  std::u16string text;
  for (size_t i = 0; i < kLongestString && string[i] != 0; ++i) text.push_back(string[i]);
  return text;
}

// The string packages of a list, parsed, with where each one sits in the list.
struct PARSED {
  // Points into the list's package vector, so it goes stale once a package is added to or removed
  // from that list.
  FakeHiiDatabase::PACKAGE* package;
  STRING_PACKAGE strings;
};

// Packages that do not parse are left out, so the writes neither change nor rebuild them.
std::vector<PARSED> StringPackages(FakeHiiDatabase::PACKAGE_LIST& list) {
  std::vector<PARSED> parsed;
  for (FakeHiiDatabase::PACKAGE& package : list.packages) {
    if (package.type != EFI_HII_PACKAGE_STRINGS) continue;
    std::optional<STRING_PACKAGE> strings = ParseStringPackage(package.bytes);
    if (strings) parsed.push_back({&package, std::move(*strings)});
  }
  return parsed;
}

// The parsed form of a string package for the reads, kept while its bytes stay the same: a
// setup pass reads hundreds of strings, and parsing a whole package for each is what would
// make the host tests slow.
const STRING_PACKAGE* CachedStrings(const FakeHiiDatabase::PACKAGE& package) {
  struct CACHED {
    std::vector<uint8_t> bytes;
    std::optional<STRING_PACKAGE> strings;
  };
  // Keyed by address and shared by all FakeHiiString objects. A later package may reuse an
  // address, and the byte comparison below is what keeps it from getting the old strings.
  static std::map<const FakeHiiDatabase::PACKAGE*, CACHED> cache;
  CACHED& cached = cache[&package];
  if (cached.bytes != package.bytes) {
    cached.bytes = package.bytes;
    // A failed parse is kept as nullopt too, so a malformed package is not parsed again until its
    // bytes change.
    cached.strings = ParseStringPackage(package.bytes);
  }
  // Points into the cache entry, so its contents change when the package is looked up again after
  // a write; use it before then.
  return cached.strings ? &*cached.strings : nullptr;
}

const STRING_PACKAGE* CachedForLanguage(const FakeHiiDatabase::PACKAGE_LIST& list,
                                        const CHAR8* language) {
  for (const FakeHiiDatabase::PACKAGE& package : list.packages) {
    if (package.type != EFI_HII_PACKAGE_STRINGS) continue;
    const STRING_PACKAGE* strings = CachedStrings(package);
    // Matches the primary language exactly, letter case included; secondary languages are not
    // considered. With two packages for one language, the first that parses wins.
    if (strings != nullptr && strings->PrimaryLanguage() == language) return strings;
  }
  return nullptr;
}

PARSED* ForLanguage(std::vector<PARSED>& packages, const CHAR8* language) {
  for (PARSED& parsed : packages) {
    if (parsed.strings.PrimaryLanguage() == language) return &parsed;
  }
  return nullptr;
}

// Sizes are in bytes with the terminator, so "en-US;fr" needs 9 and an empty text needs 1. A
// caller may pass a null buffer with size 0 to learn the size, as the size is tested before the
// buffer.
EFI_STATUS CopyAscii(const std::string& text, CHAR8* buffer, UINTN* size) {
  if (*size < text.size() + 1) {
    *size = text.size() + 1;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (buffer == nullptr) return EFI_INVALID_PARAMETER;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *size = text.size() + 1;
  return EFI_SUCCESS;
}

}  // namespace

FakeHiiString::FakeHiiString(FakeHiiDatabase& database) : database_(database) {
  protocol_ = {{::NewString, ::GetString, ::SetString, ::GetLanguages, ::GetSecondaryLanguages},
               this};
}

EFI_STATUS FakeHiiString::GetString(const CHAR8* language, EFI_HII_HANDLE handle, EFI_STRING_ID id,
                                    CHAR16* string, UINTN* size, EFI_FONT_INFO** font_info) {
  // A null buffer is accepted only with a size of 0, the call that asks how much room is needed.
  if (language == nullptr || id == 0 || size == nullptr || (string == nullptr && *size != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  FakeHiiDatabase::PACKAGE_LIST* list = database_.Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  const STRING_PACKAGE* strings = CachedForLanguage(*list, language);
  // A language without a package and an id without a string give different errors, so a caller can
  // tell which one is missing.
  if (strings == nullptr) return EFI_INVALID_LANGUAGE;
  auto found = strings->strings.find(id);
  if (found == strings->strings.end()) return EFI_NOT_FOUND;
  // In bytes, not characters: "Hi" needs (2 + 1) * 2 = 6.
  const UINTN needed = (found->second.size() + 1) * sizeof(CHAR16);
  // The parser keeps no fonts, so the answer is none. It is set before the size test and so holds
  // for a too-small buffer as well.
  if (font_info != nullptr) *font_info = nullptr;
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(string, found->second.c_str(), needed);
  *size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiString::NewString(EFI_HII_HANDLE handle, EFI_STRING_ID* id, const CHAR8* language,
                                    const CHAR16* string) {
  if (id == nullptr || language == nullptr || string == nullptr) return EFI_INVALID_PARAMETER;
  FakeHiiDatabase::PACKAGE_LIST* list = database_.Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  std::vector<PARSED> packages = StringPackages(*list);
  // A new language starts as a package with no strings and gets just the new one below; ids in use
  // by other languages stay empty in it.
  if (ForLanguage(packages, language) == nullptr) {
    STRING_PACKAGE created;
    created.language = language;
    list->packages.push_back({EFI_HII_PACKAGE_STRINGS, BuildStringPackage(created)});
    // Parsed again because push_back may move the vector's elements, which would leave the package
    // pointers taken above dangling.
    packages = StringPackages(*list);
  }
  // The new id follows every id in use, so that it names the same string in all languages.
  EFI_STRING_ID last = 0;
  for (const PARSED& parsed : packages) {
    if (!parsed.strings.strings.empty()) {
      // The map is ordered, so its last key is the highest id; an empty map has no last key, hence
      // the test above.
      last = std::max(last, parsed.strings.strings.rbegin()->first);
    }
  }
  // If English ends at id 7 and French at 5, the new id is 8 in both, and French gets a skip over
  // 6 and 7. The first string of an empty list gets id 1.
  const EFI_STRING_ID new_id = static_cast<EFI_STRING_ID>(last + 1);
  for (PARSED& parsed : packages) {
    // Each language gets the same text, so the id can be read in any of them until SetString puts
    // a translation in its place.
    parsed.strings.strings[new_id] = Text(string);
    parsed.package->bytes = BuildStringPackage(parsed.strings);
  }
  *id = new_id;
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiString::SetString(EFI_HII_HANDLE handle, EFI_STRING_ID id, const CHAR8* language,
                                    const CHAR16* string) {
  if (language == nullptr || string == nullptr || id == 0) return EFI_INVALID_PARAMETER;
  FakeHiiDatabase::PACKAGE_LIST* list = database_.Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  std::vector<PARSED> packages = StringPackages(*list);
  PARSED* parsed = ForLanguage(packages, language);
  // Changes existing strings only. Unlike GetString, a missing language is reported as
  // EFI_NOT_FOUND, the same as a missing id.
  if (parsed == nullptr || parsed->strings.strings.count(id) == 0) return EFI_NOT_FOUND;
  // Touches this id in this language alone. An id that was a duplicate of it keeps the old text,
  // because parsing gave it a copy of its own.
  parsed->strings.strings[id] = Text(string);
  parsed->package->bytes = BuildStringPackage(parsed->strings);
  return EFI_SUCCESS;
}

EFI_STATUS FakeHiiString::GetLanguages(EFI_HII_HANDLE handle, CHAR8* languages, UINTN* size) {
  if (size == nullptr) return EFI_INVALID_PARAMETER;
  FakeHiiDatabase::PACKAGE_LIST* list = database_.Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  std::string all;
  for (const FakeHiiDatabase::PACKAGE& package : list->packages) {
    if (package.type != EFI_HII_PACKAGE_STRINGS) continue;
    const STRING_PACKAGE* strings = CachedStrings(package);
    if (strings == nullptr) continue;
    // The separator goes before each entry but the first, so two packages give "en-US;fr" with no
    // ';' at the end.
    if (!all.empty()) all.push_back(';');
    all += strings->PrimaryLanguage();
  }
  return CopyAscii(all, languages, size);
}

EFI_STATUS FakeHiiString::GetSecondaryLanguages(EFI_HII_HANDLE handle, const CHAR8* primary,
                                                CHAR8* languages, UINTN* size) {
  if (primary == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  FakeHiiDatabase::PACKAGE_LIST* list = database_.Find(handle);
  if (list == nullptr) return EFI_NOT_FOUND;
  std::vector<PARSED> packages = StringPackages(*list);
  PARSED* parsed = ForLanguage(packages, primary);
  if (parsed == nullptr) return EFI_INVALID_LANGUAGE;
  // For a package whose language is "en-US;en;fr", asking for "en-US" gives "en;fr". A package
  // with no secondary languages gives an empty text and success.
  return CopyAscii(parsed->strings.SecondaryLanguages(), languages, size);
}
