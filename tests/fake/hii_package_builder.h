// HII package bytes for the fake firmware and its tests: string packages taken apart into their
// strings and put back together, simple-font packages, and whole package lists.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "uefi/hii_package.h"

struct STRING_PACKAGE {
  std::string language;  // Primary language, then any secondary ones after ';'.
  EFI_STRING_ID language_name = 0;
  std::map<EFI_STRING_ID, std::u16string> strings;

  std::string PrimaryLanguage() const { return language.substr(0, language.find(';')); }
  std::string SecondaryLanguages() const;
};

// Reads every string block; a duplicate takes the text of the string it repeats. Fails on a
// block that runs past the package or on SCSU text outside ASCII.
std::optional<STRING_PACKAGE> ParseStringPackage(ByteSpan package);
// Writes UCS-2 string blocks, with skip blocks over the ids that have no string.
std::vector<uint8_t> BuildStringPackage(const STRING_PACKAGE& package);

struct SIMPLE_GLYPH {
  CHAR16 character;
  bool wide;
  uint8_t rows[EFI_GLYPH_HEIGHT];        // The left (or only) 8 columns.
  uint8_t right_rows[EFI_GLYPH_HEIGHT];  // The right 8 columns of a wide glyph.
};
std::vector<uint8_t> BuildSimpleFontPackage(const std::vector<SIMPLE_GLYPH>& glyphs);
std::vector<SIMPLE_GLYPH> ParseSimpleFontPackage(ByteSpan package);

// A package list of the given packages, closed with an end package.
std::vector<uint8_t> BuildPackageList(const EFI_GUID& guid,
                                      const std::vector<std::vector<uint8_t>>& packages);
