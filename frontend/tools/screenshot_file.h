// The screenshot's file: a 32-bit BMP of the screen copy, rows bottom-up, named after the clock
// on the chosen USB volume. The popup that picks the volume calls these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "uefi/base.h"
#include "uefi/simple_file_system.h"

#pragma pack(push, 1)
struct BMP_FILE_HEADER {
  char signature[2];
  uint32_t file_size;
  uint32_t reserved;
  uint32_t pixel_offset;
  uint32_t info_size;
  int32_t width;
  int32_t height;  // positive: rows bottom-up
  uint16_t planes;
  uint16_t bits_per_pixel;
  uint32_t compression;
  uint32_t image_size;
  int32_t horizontal_resolution;
  int32_t vertical_resolution;
  uint32_t colours_used;
  uint32_t important_colours;
};
#pragma pack(pop)
static_assert(sizeof(BMP_FILE_HEADER) == 54);
static_assert(offsetof(BMP_FILE_HEADER, file_size) == 2);
static_assert(offsetof(BMP_FILE_HEADER, pixel_offset) == 10);
static_assert(offsetof(BMP_FILE_HEADER, width) == 18);
static_assert(offsetof(BMP_FILE_HEADER, bits_per_pixel) == 28);
static_assert(offsetof(BMP_FILE_HEADER, image_size) == 34);
static_assert(offsetof(BMP_FILE_HEADER, important_colours) == 50);

inline constexpr size_t kScreenshotNameCharacters = 100;

// "<volume>YYMMDDhhmmss.BMP", the year taken modulo 100 (so 1999 reads 99).
void ScreenshotFileName(CHAR16* name, size_t capacity, const CHAR16* volume, const EFI_TIME& time);
// Writes the screen copy (`width` x `height` pixels, four bytes each, top row first) as a BMP
// from the file's start. EFI_OUT_OF_RESOURCES when the file's buffer cannot be had,
// EFI_UNSUPPORTED when the copy is short of a whole screen or not every byte was written.
EFI_STATUS WriteBmpFile(EFI_FILE_PROTOCOL* file, const uint8_t* pixels, size_t pixel_count,
                        uint32_t width, uint32_t height);
