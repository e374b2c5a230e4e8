// HII package lists as the UEFI standard stores them: the list and package headers, the string
// package with every string block code, the font package's glyph blocks and the simple-font
// package with its narrow and wide glyphs. The identifiers that all HII protocols share live here.
#pragma once

#include <cstddef>

#include "uefi/base.h"

using EFI_HII_HANDLE = void*;
using EFI_STRING = CHAR16*;
using EFI_STRING_ID = uint16_t;
using EFI_QUESTION_ID = uint16_t;
using EFI_FORM_ID = uint16_t;
using EFI_VARSTORE_ID = uint16_t;
using EFI_DEFAULT_ID = uint16_t;
using EFI_IMAGE_ID = uint16_t;
using EFI_ANIMATION_ID = uint16_t;
using EFI_HII_FONT_STYLE = uint32_t;

inline constexpr EFI_GUID kHiiPackageListProtocolGuid = {
    0x6a1ee763, 0xd47a, 0x43b4, {0xaa, 0xbe, 0xef, 0x1d, 0xe2, 0xab, 0x56, 0xfc}};

inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_ALL = 0x00;
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_GUID = 0x01;
inline constexpr uint8_t EFI_HII_PACKAGE_FORMS = 0x02;
inline constexpr uint8_t EFI_HII_PACKAGE_STRINGS = 0x04;
inline constexpr uint8_t EFI_HII_PACKAGE_FONTS = 0x05;
inline constexpr uint8_t EFI_HII_PACKAGE_IMAGES = 0x06;
inline constexpr uint8_t EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07;
inline constexpr uint8_t EFI_HII_PACKAGE_DEVICE_PATH = 0x08;
inline constexpr uint8_t EFI_HII_PACKAGE_KEYBOARD_LAYOUT = 0x09;
inline constexpr uint8_t EFI_HII_PACKAGE_ANIMATIONS = 0x0A;
inline constexpr uint8_t EFI_HII_PACKAGE_END = 0xDF;
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_SYSTEM_BEGIN = 0xE0;
inline constexpr uint8_t EFI_HII_PACKAGE_TYPE_SYSTEM_END = 0xFF;

inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_NORMAL = 0x00000000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_BOLD = 0x00000001;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_ITALIC = 0x00000002;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_EMBOSS = 0x00010000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_OUTLINE = 0x00020000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_SHADOW = 0x00040000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_UNDERLINE = 0x00080000;
inline constexpr EFI_HII_FONT_STYLE EFI_HII_FONT_STYLE_DBL_UNDER = 0x00100000;

#pragma pack(push, 1)

struct EFI_HII_PACKAGE_LIST_HEADER {
  EFI_GUID package_list_guid;
  uint32_t package_length;  // The whole list, this header included.
};
static_assert(sizeof(EFI_HII_PACKAGE_LIST_HEADER) == 20);

// A 24-bit length (header included) and an 8-bit type, packed into one little-endian word.
struct EFI_HII_PACKAGE_HEADER {
  uint32_t length : 24;
  uint32_t type : 8;
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

// ---- String packages ----------------------------------------------------------------------------

inline constexpr size_t kLanguageWindowCharacters = 16;

// Followed by the terminated ASCII language ("en-US", or a primary language and secondary ones
// separated by ';'), then at `string_info_offset` the string blocks.
struct EFI_HII_STRING_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER header;
  uint32_t hdr_size;
  uint32_t string_info_offset;
  CHAR16 language_window[kLanguageWindowCharacters];
  EFI_STRING_ID language_name;
};
static_assert(sizeof(EFI_HII_STRING_PACKAGE_HDR) == 46);
static_assert(offsetof(EFI_HII_STRING_PACKAGE_HDR, string_info_offset) == 8);
static_assert(offsetof(EFI_HII_STRING_PACKAGE_HDR, language_window) == 12);
static_assert(offsetof(EFI_HII_STRING_PACKAGE_HDR, language_name) == 44);
inline constexpr size_t kStringPackageLanguageOffset = sizeof(EFI_HII_STRING_PACKAGE_HDR);

// String block codes. String ids are implied: each string block takes the next id, starting at 1.
inline constexpr uint8_t EFI_HII_SIBT_END = 0x00;
inline constexpr uint8_t EFI_HII_SIBT_STRING_SCSU = 0x10;
inline constexpr uint8_t EFI_HII_SIBT_STRING_SCSU_FONT = 0x11;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_SCSU = 0x12;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_SCSU_FONT = 0x13;
inline constexpr uint8_t EFI_HII_SIBT_STRING_UCS2 = 0x14;
inline constexpr uint8_t EFI_HII_SIBT_STRING_UCS2_FONT = 0x15;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_UCS2 = 0x16;
inline constexpr uint8_t EFI_HII_SIBT_STRINGS_UCS2_FONT = 0x17;
inline constexpr uint8_t EFI_HII_SIBT_DUPLICATE = 0x20;
inline constexpr uint8_t EFI_HII_SIBT_SKIP2 = 0x21;
inline constexpr uint8_t EFI_HII_SIBT_SKIP1 = 0x22;
inline constexpr uint8_t EFI_HII_SIBT_EXT1 = 0x30;
inline constexpr uint8_t EFI_HII_SIBT_EXT2 = 0x31;
inline constexpr uint8_t EFI_HII_SIBT_EXT4 = 0x32;
inline constexpr uint8_t EFI_HII_SIBT_FONT = 0x40;  // Carried in an EXT2 block.

struct EFI_HII_STRING_BLOCK {
  uint8_t block_type;
};
static_assert(sizeof(EFI_HII_STRING_BLOCK) == 1);

// Followed by a terminated UTF-16 string.
struct EFI_HII_SIBT_STRING_UCS2_BLOCK {
  EFI_HII_STRING_BLOCK header;
};
struct EFI_HII_SIBT_STRING_UCS2_FONT_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t font_identifier;
};
static_assert(sizeof(EFI_HII_SIBT_STRING_UCS2_FONT_BLOCK) == 2);
// Followed by `string_count` terminated UTF-16 strings.
struct EFI_HII_SIBT_STRINGS_UCS2_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint16_t string_count;
};
static_assert(sizeof(EFI_HII_SIBT_STRINGS_UCS2_BLOCK) == 3);
struct EFI_HII_SIBT_STRINGS_UCS2_FONT_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t font_identifier;
  uint16_t string_count;
};
static_assert(sizeof(EFI_HII_SIBT_STRINGS_UCS2_FONT_BLOCK) == 4);

// The SCSU blocks have the same shapes with terminated 8-bit strings.
struct EFI_HII_SIBT_STRING_SCSU_BLOCK {
  EFI_HII_STRING_BLOCK header;
};
struct EFI_HII_SIBT_STRING_SCSU_FONT_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t font_identifier;
};
static_assert(sizeof(EFI_HII_SIBT_STRING_SCSU_FONT_BLOCK) == 2);
struct EFI_HII_SIBT_STRINGS_SCSU_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint16_t string_count;
};
static_assert(sizeof(EFI_HII_SIBT_STRINGS_SCSU_BLOCK) == 3);
struct EFI_HII_SIBT_STRINGS_SCSU_FONT_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t font_identifier;
  uint16_t string_count;
};
static_assert(sizeof(EFI_HII_SIBT_STRINGS_SCSU_FONT_BLOCK) == 4);

// The id of this block repeats the string of `string_id`.
struct EFI_HII_SIBT_DUPLICATE_BLOCK {
  EFI_HII_STRING_BLOCK header;
  EFI_STRING_ID string_id;
};
static_assert(sizeof(EFI_HII_SIBT_DUPLICATE_BLOCK) == 3);

struct EFI_HII_SIBT_SKIP1_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t skip_count;
};
static_assert(sizeof(EFI_HII_SIBT_SKIP1_BLOCK) == 2);
struct EFI_HII_SIBT_SKIP2_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint16_t skip_count;
};
static_assert(sizeof(EFI_HII_SIBT_SKIP2_BLOCK) == 3);

// Extended blocks; `length` covers the whole block, these headers included.
struct EFI_HII_SIBT_EXT1_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t block_type2;
  uint8_t length;
};
static_assert(sizeof(EFI_HII_SIBT_EXT1_BLOCK) == 3);
struct EFI_HII_SIBT_EXT2_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t block_type2;
  uint16_t length;
};
static_assert(sizeof(EFI_HII_SIBT_EXT2_BLOCK) == 4);
struct EFI_HII_SIBT_EXT4_BLOCK {
  EFI_HII_STRING_BLOCK header;
  uint8_t block_type2;
  uint32_t length;
};
static_assert(sizeof(EFI_HII_SIBT_EXT4_BLOCK) == 6);

// Names a font for the *_FONT blocks. Followed by the terminated UTF-16 font name.
struct EFI_HII_SIBT_FONT_BLOCK {
  EFI_HII_SIBT_EXT2_BLOCK header;
  uint8_t font_id;
  uint16_t font_size;
  EFI_HII_FONT_STYLE font_style;
};
static_assert(sizeof(EFI_HII_SIBT_FONT_BLOCK) == 11);

// ---- Font packages ------------------------------------------------------------------------------

struct EFI_HII_GLYPH_INFO {
  uint16_t width;
  uint16_t height;
  int16_t offset_x;
  int16_t offset_y;
  int16_t advance_x;
};
static_assert(sizeof(EFI_HII_GLYPH_INFO) == 10);

// Followed by the terminated UTF-16 font family name, then at `glyph_block_offset` the glyphs.
struct EFI_HII_FONT_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER header;
  uint32_t hdr_size;
  uint32_t glyph_block_offset;
  EFI_HII_GLYPH_INFO cell;
  EFI_HII_FONT_STYLE font_style;
};
static_assert(sizeof(EFI_HII_FONT_PACKAGE_HDR) == 26);
static_assert(offsetof(EFI_HII_FONT_PACKAGE_HDR, cell) == 12);
static_assert(offsetof(EFI_HII_FONT_PACKAGE_HDR, font_style) == 22);

inline constexpr uint8_t EFI_HII_GIBT_END = 0x00;
inline constexpr uint8_t EFI_HII_GIBT_GLYPH = 0x10;
inline constexpr uint8_t EFI_HII_GIBT_GLYPHS = 0x11;
inline constexpr uint8_t EFI_HII_GIBT_GLYPH_DEFAULT = 0x12;
inline constexpr uint8_t EFI_HII_GIBT_GLYPHS_DEFAULT = 0x13;
inline constexpr uint8_t EFI_HII_GIBT_GLYPH_VARIABILITY = 0x14;
inline constexpr uint8_t EFI_HII_GIBT_DUPLICATE = 0x20;
inline constexpr uint8_t EFI_HII_GIBT_SKIP2 = 0x21;
inline constexpr uint8_t EFI_HII_GIBT_SKIP1 = 0x22;
inline constexpr uint8_t EFI_HII_GIBT_DEFAULTS = 0x23;
inline constexpr uint8_t EFI_HII_GIBT_EXT1 = 0x30;
inline constexpr uint8_t EFI_HII_GIBT_EXT2 = 0x31;
inline constexpr uint8_t EFI_HII_GIBT_EXT4 = 0x32;

// ---- Simple font packages -----------------------------------------------------------------------

inline constexpr size_t EFI_GLYPH_HEIGHT = 19;
inline constexpr size_t EFI_GLYPH_WIDTH = 8;

inline constexpr uint8_t EFI_GLYPH_NON_SPACING = 0x01;
inline constexpr uint8_t EFI_GLYPH_WIDE = 0x02;

// Followed by the narrow glyphs, then the wide glyphs.
struct EFI_HII_SIMPLE_FONT_PACKAGE_HDR {
  EFI_HII_PACKAGE_HEADER header;
  uint16_t number_of_narrow_glyphs;
  uint16_t number_of_wide_glyphs;
};
static_assert(sizeof(EFI_HII_SIMPLE_FONT_PACKAGE_HDR) == 8);

// One row a byte, the leftmost pixel in the most significant bit.
struct EFI_NARROW_GLYPH {
  CHAR16 unicode_weight;
  uint8_t attributes;
  uint8_t glyph_col1[EFI_GLYPH_HEIGHT];
};
static_assert(sizeof(EFI_NARROW_GLYPH) == 22);

// The left half in glyph_col1, the right half in glyph_col2.
struct EFI_WIDE_GLYPH {
  CHAR16 unicode_weight;
  uint8_t attributes;
  uint8_t glyph_col1[EFI_GLYPH_HEIGHT];
  uint8_t glyph_col2[EFI_GLYPH_HEIGHT];
  uint8_t pad[3];
};
static_assert(sizeof(EFI_WIDE_GLYPH) == 44);
static_assert(offsetof(EFI_WIDE_GLYPH, glyph_col2) == 22);

#pragma pack(pop)
