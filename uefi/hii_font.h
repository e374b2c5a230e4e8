// The HII font protocol: glyphs and whole strings rendered into Blt images with the font,
// colours and style a caller describes.
#pragma once

#include <cstddef>

#include "uefi/graphics_output.h"
#include "uefi/hii_package.h"

inline constexpr EFI_GUID kHiiFontProtocolGuid = {
    0xe9ca4775, 0x8657, 0x47fc, {0x97, 0xe7, 0x7e, 0xd6, 0x5a, 0x08, 0x43, 0x24}};

using EFI_FONT_HANDLE = void*;
using EFI_HII_OUT_FLAGS = uint32_t;
using EFI_FONT_INFO_MASK = uint32_t;

inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP = 0x00000001;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_WRAP = 0x00000002;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP_CLEAN_Y = 0x00000004;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP_CLEAN_X = 0x00000008;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_TRANSPARENT = 0x00000010;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_IGNORE_IF_NO_GLYPH = 0x00000020;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_IGNORE_LINE_BREAK = 0x00000040;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_DIRECT_TO_SCREEN = 0x00000080;

inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_FONT = 0x00000001;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_SIZE = 0x00000002;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_STYLE = 0x00000004;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_FORE_COLOR = 0x00000010;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_BACK_COLOR = 0x00000020;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_RESIZE = 0x00001000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_RESTYLE = 0x00002000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_ANY_FONT = 0x00010000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_ANY_SIZE = 0x00020000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_ANY_STYLE = 0x00040000;

#pragma pack(push, 1)
// Followed by the rest of the terminated UTF-16 font name.
struct EFI_FONT_INFO {
  EFI_HII_FONT_STYLE font_style;
  uint16_t font_size;
  CHAR16 font_name[1];
};
#pragma pack(pop)
static_assert(sizeof(EFI_FONT_INFO) == 8);

struct EFI_FONT_DISPLAY_INFO {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground_color;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL background_color;
  EFI_FONT_INFO_MASK font_info_mask;
  EFI_FONT_INFO font_info;
};
static_assert(sizeof(EFI_FONT_DISPLAY_INFO) == 20);
static_assert(offsetof(EFI_FONT_DISPLAY_INFO, font_info) == 12);

// A rendered image: a pool bitmap of width x height pixels, or the screen itself.
struct EFI_IMAGE_OUTPUT {
  uint16_t width;
  uint16_t height;
  union {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* bitmap;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* screen;
  } image;
};
static_assert(sizeof(EFI_IMAGE_OUTPUT) == 16);
static_assert(offsetof(EFI_IMAGE_OUTPUT, image) == 8);

struct EFI_HII_ROW_INFO {
  UINTN start_index;
  UINTN end_index;
  UINTN line_height;
  UINTN line_width;
  UINTN baseline_offset;
};
static_assert(sizeof(EFI_HII_ROW_INFO) == 40);

struct EFI_HII_FONT_PROTOCOL;

using EFI_HII_STRING_TO_IMAGE = EFI_STATUS(EFIAPI*)(
    const EFI_HII_FONT_PROTOCOL* self, EFI_HII_OUT_FLAGS flags, const CHAR16* string,
    const EFI_FONT_DISPLAY_INFO* string_info, EFI_IMAGE_OUTPUT** blt, UINTN blt_x, UINTN blt_y,
    EFI_HII_ROW_INFO** row_info_array, UINTN* row_info_array_size, UINTN* column_info_array);
using EFI_HII_STRING_ID_TO_IMAGE = EFI_STATUS(EFIAPI*)(
    const EFI_HII_FONT_PROTOCOL* self, EFI_HII_OUT_FLAGS flags, EFI_HII_HANDLE package_list,
    EFI_STRING_ID string_id, const CHAR8* language, const EFI_FONT_DISPLAY_INFO* string_info,
    EFI_IMAGE_OUTPUT** blt, UINTN blt_x, UINTN blt_y, EFI_HII_ROW_INFO** row_info_array,
    UINTN* row_info_array_size, UINTN* column_info_array);
// *blt must be null on entry; the image and its bitmap are one pool buffer the caller frees.
using EFI_HII_GET_GLYPH = EFI_STATUS(EFIAPI*)(const EFI_HII_FONT_PROTOCOL* self, CHAR16 character,
                                              const EFI_FONT_DISPLAY_INFO* string_info,
                                              EFI_IMAGE_OUTPUT** blt, UINTN* baseline);
using EFI_HII_GET_FONT_INFO = EFI_STATUS(EFIAPI*)(const EFI_HII_FONT_PROTOCOL* self,
                                                  EFI_FONT_HANDLE* font_handle,
                                                  const EFI_FONT_DISPLAY_INFO* string_info_in,
                                                  EFI_FONT_DISPLAY_INFO** string_info_out,
                                                  const CHAR16* string);

struct EFI_HII_FONT_PROTOCOL {
  EFI_HII_STRING_TO_IMAGE string_to_image;
  EFI_HII_STRING_ID_TO_IMAGE string_id_to_image;
  EFI_HII_GET_GLYPH get_glyph;
  EFI_HII_GET_FONT_INFO get_font_info;
};
static_assert(sizeof(EFI_HII_FONT_PROTOCOL) == 32);
