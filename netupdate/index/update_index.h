// The update server's index: a text of releases, each given by "<version>", "<release-date>"
// (day/month/year) and "<path>" (the archive on the server). The parser finds the releases and
// the newest complete one; the analysis turns them into the table the update flow reads, with
// the newest release first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/byte_reader.h"
#include "uefi/base.h"

inline constexpr uint8_t kIndexMaxEntries = 20;
// The version entry 0 holds when the index names no complete release: "01" "01" read as one
// decimal number.
inline constexpr uint64_t kIndexDefaultVersion = 101;

// One release as the text gives it; the strings point into the text.
struct INDEX_ENTRY_VIEW {
  uint64_t version = 0;
  uint16_t year = 0;  // (year + 48) modulo 256: 17 for 2017.
  uint8_t month = 0;
  uint8_t day = 0;
  std::string_view directory;  // The path before its last separator.
  std::string_view name;       // The archive's file name.
};

struct INDEX_VIEW {
  // The complete releases in the order of the text.
  INDEX_ENTRY_VIEW entries[kIndexMaxEntries];
  uint8_t count = 0;
  // The release with the highest version, the last of equals; none without a complete release.
  std::optional<uint8_t> newest;
};

INDEX_VIEW ParseUpdateIndex(ByteSpan text);

// One row of the table the update flow reads.
struct IDEX_DATA {
  CHAR16* module_name;  // Left empty.
  CHAR16* name;
  uint64_t version;
  uint16_t year;
  uint8_t month;
  uint8_t day;
  CHAR16* rom_path;
};
static_assert(offsetof(IDEX_DATA, version) == 16);
static_assert(offsetof(IDEX_DATA, year) == 24);
static_assert(offsetof(IDEX_DATA, day) == 27);
static_assert(offsetof(IDEX_DATA, rom_path) == 32);
static_assert(sizeof(IDEX_DATA) == 40);

// Fills a new table of kIndexMaxEntries rows: row 0 is the newest complete release, then the
// other complete releases in the order of the text; `count` is the number of complete releases.
// Without one, row 0 holds only kIndexDefaultVersion. Returns 0, or EFI_OUT_OF_RESOURCES.
EFI_STATUS AnalyzeIdx(const uint8_t* text, UINTN size, IDEX_DATA** table, uint8_t* count);
// Frees a table of AnalyzeIdx with its strings and clears the pointer.
void FreeIndexTable(IDEX_DATA** table);
