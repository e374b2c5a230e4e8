/*
 * Forms the picture's path from a volume name and the clock, and builds the whole BMP in one pool
 * buffer before a single write to the file. The caller opens and closes the file; the buffer lives
 * only for the call.
 */
#include "frontend/tools/screenshot_file.h"

#include <cstring>

#include "browser/lib/pool.h"
#include "browser/lib/wide_print.h"
#include "frontend/tools/volume_list.h"

namespace {

constexpr uint32_t kBytesPerPixel = 4;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint16_t kBitsPerPixel = 32;
constexpr unsigned kYearsPerCentury = 100;

}  // namespace

void ScreenshotFileName(CHAR16* name, size_t capacity, const CHAR16* volume, const EFI_TIME& time) {
  SPrintWide(name, capacity, u"%s%02d%02d%02d%02d%02d%02d.BMP", volume,
             time.year % kYearsPerCentury, time.month, time.day, time.hour, time.minute,
             time.second);
}

EFI_STATUS WriteBmpFile(EFI_FILE_PROTOCOL* file, const uint8_t* pixels, size_t pixel_count,
                        uint32_t width, uint32_t height) {
  // Widened before multiplying, so the product can't wrap in 32 bits. The size limit below keeps
  // header and pixels within the BMP's 32-bit size fields: 1920 x 1080 gives 2073600 pixels,
  // 8294400 picture bytes and a file of 8294454.
  const uint64_t screen_pixels = uint64_t{width} * height;
  // What is past the last whole row of a copy is not part of the picture.
  if (file == nullptr || pixels == nullptr || width == 0 || screen_pixels > pixel_count ||
      screen_pixels * kBytesPerPixel > UINT32_MAX - sizeof(BMP_FILE_HEADER)) {
    return EFI_UNSUPPORTED;
  }
  const size_t image_size = static_cast<size_t>(screen_pixels) * kBytesPerPixel;
  const size_t file_size = sizeof(BMP_FILE_HEADER) + image_size;
  PoolPtr<uint8_t> bytes = AllocatePool<uint8_t>(file_size);
  if (bytes == nullptr) return EFI_OUT_OF_RESOURCES;
  const BMP_FILE_HEADER header = {
      .signature = {'B', 'M'},
      .file_size = static_cast<uint32_t>(file_size),
      .reserved = 0,
      .pixel_offset = sizeof(BMP_FILE_HEADER),
      .info_size = kInfoHeaderSize,
      .width = static_cast<int32_t>(width),
      .height = static_cast<int32_t>(height),
      .planes = 1,
      .bits_per_pixel = kBitsPerPixel,
      .compression = 0,
      .image_size = static_cast<uint32_t>(image_size),
      .horizontal_resolution = 0,
      .vertical_resolution = 0,
      .colours_used = 0,
      .important_colours = 0,
  };
  std::memcpy(bytes.get(), &header, sizeof(header));
  const size_t row_bytes = size_t{width} * kBytesPerPixel;
  uint8_t* out = bytes.get() + sizeof(header);
  // The copy starts with the top row and a positive BMP height wants the bottom one first, so rows
  // are taken from the end. Counting from height down to 1 lets the unsigned counter end the loop
  // at 0. Rows of four-byte pixels need no padding.
  for (uint32_t row = height; row > 0; --row) {
    std::memcpy(out, pixels + (row - 1) * row_bytes, row_bytes);
    out += row_bytes;
  }
  UINTN written = 0;
  return EFI_ERROR(WriteVolumeFile(file, bytes.get(), &written, file_size)) ? EFI_UNSUPPORTED
                                                                            : EFI_SUCCESS;
}
