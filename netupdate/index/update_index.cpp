#include "netupdate/index/update_index.h"

#include "browser/lib/pool.h"
#include "netupdate/clients/net_debug.h"

namespace {

constexpr std::string_view kVersionTag = "<version>";
constexpr std::string_view kDateTag = "<release-date>";
constexpr std::string_view kPathTag = "<path>";
constexpr char kDateSeparator = '/';
constexpr uint64_t kDecimalBase = 10;
// The index's years count from 2000 in one byte: 2017 becomes 17.
constexpr uint32_t kYearBias = 48;
constexpr uint32_t kByteModulus = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value after a tag: blanks skipped, up to the end of the line (LF or the end of the text),
// without a final CR.
std::string_view ValueAfter(std::string_view text, size_t tag_at, size_t tag_size) {
  std::string_view rest = text.substr(tag_at + tag_size);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  rest = rest.substr(0, rest.find('\n'));
  if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
  return rest;
}

// Leading decimal digits; none when the number overflows 64 bits.
std::optional<uint64_t> LeadingNumber(std::string_view text) {
  uint64_t value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) break;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / kDecimalBase) return std::nullopt;
    value = value * kDecimalBase + digit;
  }
  return value;
}

// The number before the next separator; `text` moves past it. False when there is none.
bool TakeDatePart(std::string_view& text, uint64_t* value) {
  const size_t separator = text.find(kDateSeparator);
  if (separator == std::string_view::npos) return false;
  *value = LeadingNumber(text.substr(0, separator)).value_or(0);
  text.remove_prefix(separator + 1);
  return true;
}

// Day and month keep their low byte, the year its biased low byte; a missing separator keeps
// what was read before it.
void ParseReleaseDate(std::string_view value, INDEX_ENTRY_VIEW* entry) {
  uint64_t day = 0;
  uint64_t month = 0;
  if (!TakeDatePart(value, &day)) return;
  entry->day = static_cast<uint8_t>(day);
  if (!TakeDatePart(value, &month)) return;
  entry->month = static_cast<uint8_t>(month);
  const uint64_t year = LeadingNumber(value).value_or(0);
  entry->year = static_cast<uint16_t>((year + kYearBias) % kByteModulus);
  NetDebugPrint(kNetDebugInfo, u"Day=%d    Month=%d    Year=%d\n", entry->day, entry->month,
                entry->year);
}

// Splits a path at its last `separator` into directory and name. False without a name.
bool SplitRomPath(std::string_view path, char separator, INDEX_ENTRY_VIEW* entry) {
  const size_t last = path.rfind(separator);
  entry->directory = path.substr(0, last);
  entry->name = path.substr(last + 1);
  return !entry->name.empty();
}

// The path runs from the first separator of the kind that comes first ("\" before "/") to the
// end of the line. False, and the release is skipped, without a separator or a name.
bool GetPath(std::string_view line, INDEX_ENTRY_VIEW* entry) {
  char separator = '\\';
  size_t first = line.find(separator);
  if (first == std::string_view::npos) {
    separator = '/';
    first = line.find(separator);
  }
  if (first == std::string_view::npos) {
    NetDebugPrint(kNetDebugError, u"GetPath: can't find symbol\n");
    return false;
  }
  if (!SplitRomPath(line.substr(first), separator, entry)) {
    NetDebugPrint(kNetDebugError, u"GetPath: no file name\n");
    return false;
  }
  return true;
}

}  // namespace

INDEX_VIEW ParseUpdateIndex(ByteSpan bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  INDEX_VIEW index;
  uint64_t newest_version = 0;
  size_t from = 0;
  for (uint8_t release = 0; release < kIndexMaxEntries; ++release) {
    const size_t version_at = text.find(kVersionTag, from);
    if (version_at == std::string_view::npos) {
      NetDebugPrint(kNetDebugInfo, u"can't find <version>\n");
      break;
    }
    // A release's tags come before the next release's: a release that lacks one is skipped,
    // rather than given the next one's date or path.
    const size_t next_version = text.find(kVersionTag, version_at + kVersionTag.size());
    const std::string_view release_text = text.substr(0, next_version);
    const size_t date_at = release_text.find(kDateTag, version_at);
    const size_t path_at = date_at == std::string_view::npos ? std::string_view::npos
                                                             : release_text.find(kPathTag, date_at);
    if (path_at == std::string_view::npos) {
      NetDebugPrint(kNetDebugInfo, date_at == std::string_view::npos
                                       ? u"can't find <release-date>\n"
                                       : u"can't find <path>\n");
      if (next_version == std::string_view::npos) break;
      from = next_version;
      continue;
    }
    from = path_at + kPathTag.size();

    INDEX_ENTRY_VIEW entry;
    const std::optional<uint64_t> version =
        LeadingNumber(ValueAfter(text, version_at, kVersionTag.size()));
    if (!version) {
      NetDebugPrint(kNetDebugError, u"Version too large, release skipped\n");
      continue;
    }
    entry.version = *version;
    NetDebugPrint(kNetDebugInfo, u"Version=%04d\n", entry.version);
    ParseReleaseDate(ValueAfter(text, date_at, kDateTag.size()), &entry);
    if (!GetPath(ValueAfter(text, path_at, kPathTag.size()), &entry)) continue;

    if (!index.newest || entry.version >= newest_version) {
      index.newest = index.count;
      newest_version = entry.version;
      NetDebugPrint(kNetDebugInfo, u"Now version is :%04d\n", newest_version);
    }
    index.entries[index.count++] = entry;
  }
  return index;
}

namespace {

CHAR16* WidenCopy(std::string_view text) {
  auto* wide = static_cast<CHAR16*>(AllocatePoolBuffer((text.size() + 1) * sizeof(CHAR16)));
  if (wide == nullptr) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<uint8_t>(text[i]);
  wide[text.size()] = u'\0';
  return wide;
}

bool FillRow(const INDEX_ENTRY_VIEW& entry, IDEX_DATA* row) {
  row->version = entry.version;
  row->year = entry.year;
  row->month = entry.month;
  row->day = entry.day;
  row->name = WidenCopy(entry.name);
  row->rom_path = WidenCopy(entry.directory);
  if (row->name != nullptr && row->rom_path != nullptr) {
    NetDebugPrint(kNetDebugInfo, u"Rom path is %s\n", row->rom_path);
    NetDebugPrint(kNetDebugInfo, u"Rom name is %s\n", row->name);
  }
  return row->name != nullptr && row->rom_path != nullptr;
}

}  // namespace

EFI_STATUS AnalyzeIdx(const uint8_t* text, UINTN size, IDEX_DATA** table, uint8_t* count) {
  if (table == nullptr || count == nullptr || (text == nullptr && size != 0)) {
    return EFI_INVALID_PARAMETER;
  }
  NetDebugPrint(kNetDebugInfo, u"==============================================\n");
  NetDebugPrint(kNetDebugInfo, u"AnalyzeIdx\n");
  NetDebugPrint(kNetDebugInfo, u"==============================================\n");
  *count = 0;
  *table = static_cast<IDEX_DATA*>(AllocZeroedBuffer(sizeof(IDEX_DATA) * kIndexMaxEntries));
  if (*table == nullptr) return EFI_OUT_OF_RESOURCES;
  (*table)[0].version = kIndexDefaultVersion;

  const INDEX_VIEW index = ParseUpdateIndex(ByteSpan(text, size));
  if (!index.newest) return EFI_SUCCESS;
  uint8_t row = 0;
  bool filled = FillRow(index.entries[*index.newest], &(*table)[row++]);
  for (uint8_t i = 0; i < index.count && filled; ++i) {
    if (i != *index.newest) filled = FillRow(index.entries[i], &(*table)[row++]);
  }
  if (!filled) {
    FreeIndexTable(table);
    return EFI_OUT_OF_RESOURCES;
  }
  *count = index.count;
  return EFI_SUCCESS;
}

void FreeIndexTable(IDEX_DATA** table) {
  if (table == nullptr || *table == nullptr) return;
  for (uint8_t i = 0; i < kIndexMaxEntries; ++i) {
    FreeAndNull(&(*table)[i].name);
    FreeAndNull(&(*table)[i].rom_path);
    FreeAndNull(&(*table)[i].module_name);
  }
  FreeAndNull(table);
}
