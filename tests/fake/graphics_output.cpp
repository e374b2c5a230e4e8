#include "tests/fake/graphics_output.h"

#include <cstring>

namespace {

EFI_STATUS EFIAPI QueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode_number,
                            UINTN* size_of_info, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  if (mode_number != 0 || size_of_info == nullptr || info == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *size_of_info = sizeof(**info);
  *info = self->mode->info;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode_number) {
  return mode_number == 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Blt(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                      EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x, UINTN source_y,
                      UINTN destination_x, UINTN destination_y, UINTN width, UINTN height,
                      UINTN delta) {
  return OwnerOf<FakeGraphicsOutput>(self).Blt(buffer, operation, source_x, source_y,
                                               destination_x, destination_y, width, height, delta);
}

}  // namespace

FakeGraphicsOutput::FakeGraphicsOutput(uint32_t width, uint32_t height)
    : gop_{{QueryMode, SetMode, ::Blt, &mode_}, this}, screen_(size_t{width} * height) {
  info_.horizontal_resolution = width;
  info_.vertical_resolution = height;
  info_.pixel_format = PixelBlueGreenRedReserved8BitPerColor;
  info_.pixels_per_scan_line = width;
  mode_.max_mode = 1;
  mode_.mode = 0;
  mode_.info = &info_;
  mode_.size_of_info = sizeof(info_);
}

bool FakeGraphicsOutput::Fits(UINTN x, UINTN y, UINTN width, UINTN height) const {
  return x <= Width() && y <= Height() && width <= Width() - x && height <= Height() - y;
}

EFI_STATUS FakeGraphicsOutput::Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                                   EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x,
                                   UINTN source_y, UINTN destination_x, UINTN destination_y,
                                   UINTN width, UINTN height, UINTN delta) {
  // As on real firmware, an empty or misplaced blit is refused and changes nothing.
  if (width == 0 || height == 0 || buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (delta == 0) delta = width * sizeof(uint32_t);
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  switch (operation) {
    case EfiBltBufferToVideo:
      if (!Fits(destination_x, destination_y, width, height)) return EFI_INVALID_PARAMETER;
      for (UINTN row = 0; row < height; ++row) {
        std::memcpy(&screen_[(destination_y + row) * Width() + destination_x],
                    bytes + (source_y + row) * delta + source_x * sizeof(uint32_t),
                    width * sizeof(uint32_t));
      }
      blits_.push_back({operation, static_cast<uint32_t>(destination_x),
                        static_cast<uint32_t>(destination_y), static_cast<uint32_t>(width),
                        static_cast<uint32_t>(height)});
      return EFI_SUCCESS;
    case EfiBltVideoToBltBuffer:
      if (!Fits(source_x, source_y, width, height)) return EFI_INVALID_PARAMETER;
      for (UINTN row = 0; row < height; ++row) {
        std::memcpy(bytes + (destination_y + row) * delta + destination_x * sizeof(uint32_t),
                    &screen_[(source_y + row) * Width() + source_x], width * sizeof(uint32_t));
      }
      blits_.push_back({operation, static_cast<uint32_t>(source_x),
                        static_cast<uint32_t>(source_y), static_cast<uint32_t>(width),
                        static_cast<uint32_t>(height)});
      return EFI_SUCCESS;
    case EfiBltVideoFill: {
      if (!Fits(destination_x, destination_y, width, height)) return EFI_INVALID_PARAMETER;
      uint32_t colour;
      std::memcpy(&colour, buffer, sizeof(colour));
      for (UINTN row = 0; row < height; ++row) {
        for (UINTN column = 0; column < width; ++column) {
          screen_[(destination_y + row) * Width() + destination_x + column] = colour;
        }
      }
      blits_.push_back({operation, static_cast<uint32_t>(destination_x),
                        static_cast<uint32_t>(destination_y), static_cast<uint32_t>(width),
                        static_cast<uint32_t>(height)});
      return EFI_SUCCESS;
    }
    default:
      return EFI_UNSUPPORTED;
  }
}
