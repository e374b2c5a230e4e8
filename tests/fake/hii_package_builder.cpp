/*
 * Converts HII packages between their packed bytes and plain structures. Parsing walks the bytes
 * through a ByteReader, whose failure state is tested before results are used; building appends to
 * a byte vector and fills in the headers once the sizes are known. String ids are not stored in
 * the bytes but follow from the order of the blocks, so reader and writer both keep a running id
 * that starts at 1. A string package that is parsed and built again keeps its ids and texts, but
 * its duplicate, SCSU and font blocks become plain UCS-2 strings.
 */
#include "tests/fake/hii_package_builder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kPackageHeaderSize = sizeof(EFI_HII_PACKAGE_HEADER);
constexpr uint16_t kLargestSkip1 = 0xFF;
constexpr uint8_t kLargestScsuAscii = 0x7F;

// Lowest byte first: the value 0x1234 with width 2 appends 0x34, then 0x12.
void AppendLe(std::vector<uint8_t>& bytes, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Takes the length from the vector's size, so call it after the last byte is appended. The vector
// must already hold room for the header at its start, which is overwritten.
void SetPackageHeader(std::vector<uint8_t>& package, uint8_t type) {
  EFI_HII_PACKAGE_HEADER header{};
  // The length field is 24 bits wide and shares its 32-bit word with the type.
  header.length = static_cast<uint32_t>(package.size()) & 0xFFFFFF;
  header.type = type;
  std::memcpy(package.data(), &header, sizeof(header));
}

std::optional<std::u16string> ReadUcs2(ByteReader& reader) {
  const ByteSpan raw = reader.TerminatedUtf16();
  if (reader.Failed()) return std::nullopt;
  std::u16string text;
  // Joins each pair of bytes low byte first, so 0x42 0x30 becomes U+3042.
  for (size_t i = 0; i + 1 < raw.size(); i += 2) text.push_back(raw[i] | (raw[i + 1] << 8));
  return text;
}

// Bytes up to 0x7F stand for the same UTF-16 value, so they are widened one by one. A higher byte
// fails the read, and with it the whole package.
std::optional<std::u16string> ReadScsu(ByteReader& reader) {
  const ByteSpan raw = reader.TerminatedAscii();
  if (reader.Failed()) return std::nullopt;
  std::u16string text;
  for (const uint8_t byte : raw) {
    if (byte > kLargestScsuAscii) return std::nullopt;  // SCSU windows are not needed here.
    text.push_back(byte);
  }
  return text;
}

}  // namespace

std::string STRING_PACKAGE::SecondaryLanguages() const {
  // For "en-US;en;fr" this returns "en;fr"; without a ';' there are no secondary languages and the
  // result is empty.
  const size_t separator = language.find(';');
  return separator == std::string::npos ? std::string() : language.substr(separator + 1);
}

std::optional<STRING_PACKAGE> ParseStringPackage(ByteSpan package) {
  ByteReader header(package);
  const uint32_t length = header.Le24();
  const uint8_t type = header.Le8();
  const uint32_t header_size = header.Le32();
  const uint32_t string_info_offset = header.Le32();
  header.Skip(kLanguageWindowCharacters * sizeof(CHAR16));
  STRING_PACKAGE result;
  result.language_name = header.Le16();
  const ByteSpan language = header.TerminatedAscii();
  // One test covers the header reads above. The bounds on string_info_offset and length also keep
  // the subtraction and the subspan below inside the package.
  if (header.Failed() || type != EFI_HII_PACKAGE_STRINGS || length > package.size() ||
      header_size > length || string_info_offset > length) {
    return std::nullopt;
  }
  result.language.assign(language.begin(), language.end());

  ByteReader blocks(package.subspan(string_info_offset, length - string_info_offset));
  // The id of the next string, moved on by strings, duplicates and skips alike. A string, a SKIP1
  // of 3 and another string give the ids 1 and 5.
  EFI_STRING_ID id = 1;
  // Pairs of a duplicate's own id and the id it repeats, held back until the end block because the
  // repeated string may come later in the package.
  std::vector<std::pair<EFI_STRING_ID, EFI_STRING_ID>> duplicates;
  auto add = [&](std::optional<std::u16string> text) {
    if (!text) return false;
    result.strings[id++] = std::move(*text);
    return true;
  };
  for (;;) {
    const uint8_t block = blocks.Le8();
    // The end block is the one way to succeed; a package that runs out of bytes before it fails
    // here.
    if (blocks.Failed()) return std::nullopt;
    bool ok = true;
    switch (block) {
      case EFI_HII_SIBT_END:
        // Resolved in block order, so a duplicate may repeat an earlier duplicate. One that names
        // an id without a string adds nothing.
        for (const auto& [copy, original] : duplicates) {
          auto found = result.strings.find(original);
          if (found != result.strings.end()) result.strings[copy] = found->second;
        }
        return result;
      case EFI_HII_SIBT_STRING_UCS2_FONT:
        // The font variants differ by one font id byte before the text, which is read and dropped.
        blocks.Le8();
        [[fallthrough]];
      case EFI_HII_SIBT_STRING_UCS2:
        ok = add(ReadUcs2(blocks));
        break;
      case EFI_HII_SIBT_STRINGS_UCS2_FONT:
        blocks.Le8();
        [[fallthrough]];
      case EFI_HII_SIBT_STRINGS_UCS2:
        // The loop ends early on a bad string or a failed read, and the test after the switch then
        // rejects the package.
        for (uint16_t count = blocks.Le16(); ok && count > 0 && !blocks.Failed(); --count) {
          ok = add(ReadUcs2(blocks));
        }
        break;
      case EFI_HII_SIBT_STRING_SCSU_FONT:
        blocks.Le8();
        [[fallthrough]];
      case EFI_HII_SIBT_STRING_SCSU:
        ok = add(ReadScsu(blocks));
        break;
      case EFI_HII_SIBT_STRINGS_SCSU_FONT:
        blocks.Le8();
        [[fallthrough]];
      case EFI_HII_SIBT_STRINGS_SCSU:
        for (uint16_t count = blocks.Le16(); ok && count > 0 && !blocks.Failed(); --count) {
          ok = add(ReadScsu(blocks));
        }
        break;
      case EFI_HII_SIBT_DUPLICATE:
        duplicates.emplace_back(id++, blocks.Le16());
        break;
      case EFI_HII_SIBT_SKIP1:
        id = static_cast<EFI_STRING_ID>(id + blocks.Le8());
        break;
      case EFI_HII_SIBT_SKIP2:
        id = static_cast<EFI_STRING_ID>(id + blocks.Le16());
        break;
      case EFI_HII_SIBT_EXT1: {
        blocks.Le8();
        const uint8_t size = blocks.Le8();
        // The length counts the block's own header, which is already read. A smaller value would
        // wrap the unsigned subtraction below.
        if (size < sizeof(EFI_HII_SIBT_EXT1_BLOCK)) return std::nullopt;
        blocks.Skip(size - sizeof(EFI_HII_SIBT_EXT1_BLOCK));
        break;
      }
      case EFI_HII_SIBT_EXT2: {
        blocks.Le8();
        const uint16_t size = blocks.Le16();
        if (size < sizeof(EFI_HII_SIBT_EXT2_BLOCK)) return std::nullopt;
        // A length of 10 with the 4-byte header leaves 6 bytes to skip. Extension blocks do not
        // move the id on.
        blocks.Skip(size - sizeof(EFI_HII_SIBT_EXT2_BLOCK));
        break;
      }
      case EFI_HII_SIBT_EXT4: {
        blocks.Le8();
        const uint32_t size = blocks.Le32();
        if (size < sizeof(EFI_HII_SIBT_EXT4_BLOCK)) return std::nullopt;
        blocks.Skip(size - sizeof(EFI_HII_SIBT_EXT4_BLOCK));
        break;
      }
      default:
        return std::nullopt;
    }
    if (!ok || blocks.Failed()) return std::nullopt;
  }
}

// The header is left as zeros until the end, since its lengths depend on what follows. The
// language goes right after it, so the header structure must end where the language begins.
std::vector<uint8_t> BuildStringPackage(const STRING_PACKAGE& package) {
  std::vector<uint8_t> bytes(sizeof(EFI_HII_STRING_PACKAGE_HDR), 0);
  bytes.insert(bytes.end(), package.language.begin(), package.language.end());
  bytes.push_back(0);
  const size_t header_size = bytes.size();
  EFI_STRING_ID next = 1;
  for (const auto& [id, text] : package.strings) {
    // The map is in ascending order, so the gap is the number of unused ids before this one; ids
    // have to start at 1. After id 1, id 5 leaves a gap of 3 and takes a SKIP1, while id 300
    // leaves 298 and takes a SKIP2.
    for (uint32_t gap = id - next; gap > 0;) {
      if (gap <= kLargestSkip1) {
        bytes.push_back(EFI_HII_SIBT_SKIP1);
        bytes.push_back(static_cast<uint8_t>(gap));
        gap = 0;
      } else {
        const uint16_t step = static_cast<uint16_t>(std::min<uint32_t>(gap, 0xFFFF));
        bytes.push_back(EFI_HII_SIBT_SKIP2);
        AppendLe(bytes, step, 2);
        gap -= step;
      }
    }
    bytes.push_back(EFI_HII_SIBT_STRING_UCS2);
    for (const char16_t c : text) AppendLe(bytes, c, 2);
    AppendLe(bytes, 0, 2);
    next = static_cast<EFI_STRING_ID>(id + 1);
  }
  bytes.push_back(EFI_HII_SIBT_END);

  EFI_HII_STRING_PACKAGE_HDR header{};
  header.header.length = static_cast<uint32_t>(bytes.size());
  header.header.type = EFI_HII_PACKAGE_STRINGS;
  header.hdr_size = static_cast<uint32_t>(header_size);
  header.string_info_offset = static_cast<uint32_t>(header_size);
  header.language_name = package.language_name;
  std::memcpy(bytes.data(), &header, sizeof(header));
  return bytes;
}

std::vector<uint8_t> BuildSimpleFontPackage(const std::vector<SIMPLE_GLYPH>& glyphs) {
  std::vector<uint8_t> bytes(sizeof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR), 0);
  uint16_t narrow = 0;
  uint16_t wide = 0;
  // Narrow glyphs must all come before the wide ones, because the reader tells them apart by
  // position. Within each width the caller's order is kept.
  for (const bool wide_pass : {false, true}) {
    for (const SIMPLE_GLYPH& glyph : glyphs) {
      if (glyph.wide != wide_pass) continue;
      AppendLe(bytes, glyph.character, 2);
      bytes.push_back(glyph.wide ? EFI_GLYPH_WIDE : 0);
      bytes.insert(bytes.end(), glyph.rows, glyph.rows + EFI_GLYPH_HEIGHT);
      if (glyph.wide) {
        bytes.insert(bytes.end(), glyph.right_rows, glyph.right_rows + EFI_GLYPH_HEIGHT);
        bytes.insert(bytes.end(), sizeof(EFI_WIDE_GLYPH::pad), 0);
        ++wide;
      } else {
        ++narrow;
      }
    }
  }
  SetPackageHeader(bytes, EFI_HII_PACKAGE_SIMPLE_FONTS);
  std::memcpy(bytes.data() + offsetof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR, number_of_narrow_glyphs),
              &narrow, sizeof(narrow));
  std::memcpy(bytes.data() + offsetof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR, number_of_wide_glyphs),
              &wide, sizeof(wide));
  return bytes;
}

// Returns the glyphs that are complete and stops at the first one cut short, so a count that is
// too large is no error. The package type is left to the caller to check.
std::vector<SIMPLE_GLYPH> ParseSimpleFontPackage(ByteSpan package) {
  ByteReader reader(package);
  reader.Skip(kPackageHeaderSize);
  const uint16_t narrow = reader.Le16();
  const uint16_t wide = reader.Le16();
  std::vector<SIMPLE_GLYPH> glyphs;
  for (uint32_t i = 0; i < uint32_t{narrow} + wide && !reader.Failed(); ++i) {
    SIMPLE_GLYPH glyph{};
    // With counts of 2 narrow and 1 wide, entries 0 and 1 are narrow and entry 2 is wide; the
    // attribute byte read below is ignored.
    glyph.wide = i >= narrow;
    glyph.character = reader.Le16();
    reader.Le8();
    const ByteSpan rows = reader.Bytes(EFI_GLYPH_HEIGHT);
    if (glyph.wide) {
      const ByteSpan right = reader.Bytes(EFI_GLYPH_HEIGHT);
      reader.Skip(sizeof(EFI_WIDE_GLYPH::pad));
      if (!reader.Failed()) std::memcpy(glyph.right_rows, right.data(), EFI_GLYPH_HEIGHT);
    }
    // The rows are copied after this test, because a failed read need not give a full span.
    if (reader.Failed()) break;
    std::memcpy(glyph.rows, rows.data(), EFI_GLYPH_HEIGHT);
    glyphs.push_back(glyph);
  }
  return glyphs;
}

std::vector<uint8_t> BuildPackageList(const EFI_GUID& guid,
                                      const std::vector<std::vector<uint8_t>>& packages) {
  std::vector<uint8_t> bytes(sizeof(EFI_HII_PACKAGE_LIST_HEADER), 0);
  for (const std::vector<uint8_t>& package : packages) {
    bytes.insert(bytes.end(), package.begin(), package.end());
  }
  // The end package is a bare header with no body.
  std::vector<uint8_t> end(kPackageHeaderSize, 0);
  SetPackageHeader(end, EFI_HII_PACKAGE_END);
  bytes.insert(bytes.end(), end.begin(), end.end());
  // The total covers the list header and the end package: one 50-byte package gives 20 + 50 + 4 =
  // 74.
  EFI_HII_PACKAGE_LIST_HEADER header{guid, static_cast<uint32_t>(bytes.size())};
  std::memcpy(bytes.data(), &header, sizeof(header));
  return bytes;
}
