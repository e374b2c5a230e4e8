/*
 * Maps each target pixel back to a source position in fixed point with 8 fraction bits, then
 * blends the four source pixels around it, first across and then down, for each colour channel.
 */
#include "browser/lib/image_scaling.h"

namespace {

constexpr uint64_t kFractionBits = 8;
constexpr uint64_t kOne = uint64_t{1} << kFractionBits;
constexpr uint64_t kFractionMask = kOne - 1;

// dx and dy run from 0 to 255, so the weights add up to 65536 and the result stays within a byte.
// With 0 on the left, 255 on the right and dx 128, both rows give 32640, and 32640 * 256 >> 16 is
// 127.
uint8_t Blend(uint8_t top_left, uint8_t top_right, uint8_t bottom_left, uint8_t bottom_right,
              int64_t dx, int64_t dy) {
  const int64_t top = int64_t{top_left} * kOne + dx * (int64_t{top_right} - top_left);
  const int64_t bottom = int64_t{bottom_left} * kOne + dx * (int64_t{bottom_right} - bottom_left);
  return static_cast<uint8_t>((top * static_cast<int64_t>(kOne) + (bottom - top) * dy) >>
                              (2 * kFractionBits));
}

}  // namespace

void ScaleImageBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source, UINTN source_width,
                        UINTN source_height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* target,
                        UINTN target_width, UINTN target_height) {
  if (source == nullptr || target == nullptr || source_width == 0 || source_height == 0 ||
      target_width == 0 || target_height == 0) {
    return;
  }
  // Rounding the step down keeps fx below source_width: 4 columns to 8 give a step of 128, and x =
  // 7 lands on 896, column 3 with dx 128.
  const uint64_t column_step = uint64_t{source_width} * kOne / target_width;
  const uint64_t row_step = uint64_t{source_height} * kOne / target_height;
  for (UINTN y = 0; y < target_height; ++y) {
    const uint64_t row_position = y * row_step;
    const uint64_t fy = row_position >> kFractionBits;
    const int64_t dy = static_cast<int64_t>(row_position & kFractionMask);
    // The last row has none below it and blends with itself.
    const uint64_t next_row = fy + 1 < source_height ? fy + 1 : fy;
    for (UINTN x = 0; x < target_width; ++x) {
      const uint64_t column_position = x * column_step;
      const uint64_t fx = column_position >> kFractionBits;
      const int64_t dx = static_cast<int64_t>(column_position & kFractionMask);
      const uint64_t next_column = fx + 1 < source_width ? fx + 1 : fx;
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& a = source[fy * source_width + fx];
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& b = source[fy * source_width + next_column];
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& c = source[next_row * source_width + fx];
      const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& d = source[next_row * source_width + next_column];
      EFI_GRAPHICS_OUTPUT_BLT_PIXEL& out = target[y * target_width + x];
      out.blue = Blend(a.blue, b.blue, c.blue, d.blue, dx, dy);
      out.green = Blend(a.green, b.green, c.green, d.green, dx, dy);
      out.red = Blend(a.red, b.red, c.red, d.red, dx, dy);
    }
  }
}
