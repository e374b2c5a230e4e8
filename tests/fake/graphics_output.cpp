#include "tests/fake/graphics_output.h"

#include <cstring>

#include "tests/fake/fake_firmware.h"
#include "tests/fake/violation.h"

namespace {

EFI_STATUS EFIAPI QueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode, UINTN* size,
                            EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  return OwnerOf<FakeGraphicsOutput>(self).QueryMode(mode, size, info);
}
EFI_STATUS EFIAPI SetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode) {
  return OwnerOf<FakeGraphicsOutput>(self).SetMode(mode);
}
EFI_STATUS EFIAPI Blt(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                      EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x, UINTN source_y,
                      UINTN destination_x, UINTN destination_y, UINTN width, UINTN height,
                      UINTN delta) {
  return OwnerOf<FakeGraphicsOutput>(self).Blt(buffer, operation, source_x, source_y, destination_x,
                                               destination_y, width, height, delta);
}

uint32_t Packed(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel) {
  return (uint32_t{pixel.red} << 16) | (uint32_t{pixel.green} << 8) | pixel.blue;
}

EFI_GRAPHICS_OUTPUT_BLT_PIXEL Unpacked(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), 0};
}

}  // namespace

std::vector<FakeGraphicsOutput::RESOLUTION> FakeGraphicsOutput::DefaultModes() {
  return {{640, 480}, {800, 480}, {800, 600}, {832, 624}, {960, 640}, {1024, 600}, {1024, 768}};
}

FakeGraphicsOutput::FakeGraphicsOutput(std::vector<RESOLUTION> modes) : modes_(std::move(modes)) {
  protocol_ = {{::QueryMode, ::SetMode, ::Blt, &mode_}, this};
  mode_.max_mode = static_cast<uint32_t>(modes_.size());
  mode_.info = &info_;
  mode_.size_of_info = sizeof(info_);
  SetMode(0);
}

EFI_GRAPHICS_OUTPUT_MODE_INFORMATION FakeGraphicsOutput::InfoOf(uint32_t mode) const {
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info{};
  info.horizontal_resolution = modes_[mode].width;
  info.vertical_resolution = modes_[mode].height;
  info.pixel_format = PixelBlueGreenRedReserved8BitPerColor;
  info.pixels_per_scan_line = modes_[mode].width;
  return info;
}

EFI_STATUS FakeGraphicsOutput::QueryMode(uint32_t mode, UINTN* size,
                                         EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info) {
  if (size == nullptr || info == nullptr || mode >= modes_.size()) return EFI_INVALID_PARAMETER;
  const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION record = InfoOf(mode);
  *info = static_cast<EFI_GRAPHICS_OUTPUT_MODE_INFORMATION*>(
      FakeFirmware::Current().pool().Duplicate(&record, sizeof(record)));
  if (*info == nullptr) return EFI_OUT_OF_RESOURCES;
  *size = sizeof(record);
  return EFI_SUCCESS;
}

EFI_STATUS FakeGraphicsOutput::SetMode(uint32_t mode) {
  if (mode >= modes_.size()) return EFI_UNSUPPORTED;
  mode_.mode = mode;
  info_ = InfoOf(mode);
  // Setting a mode clears the screen to black.
  frame_.assign(size_t{info_.horizontal_resolution} * info_.vertical_resolution, 0);
  mode_.frame_buffer_base = reinterpret_cast<uintptr_t>(frame_.data());
  mode_.frame_buffer_size = frame_.size() * sizeof(uint32_t);
  return EFI_SUCCESS;
}

bool FakeGraphicsOutput::Fits(UINTN x, UINTN y, UINTN width, UINTN height) const {
  return x <= Width() && y <= Height() && width <= Width() - x && height <= Height() - y;
}

EFI_STATUS FakeGraphicsOutput::Blt(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                                   EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, UINTN source_x,
                                   UINTN source_y, UINTN destination_x, UINTN destination_y,
                                   UINTN width, UINTN height, UINTN delta) {
  if (width == 0 || height == 0) return EFI_INVALID_PARAMETER;
  if (delta == 0) delta = width * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  const UINTN stride = delta / sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL);
  ++blt_count_;
  switch (operation) {
    case EfiBltVideoFill:
      if (buffer == nullptr || !Fits(destination_x, destination_y, width, height)) break;
      for (UINTN y = 0; y < height; ++y) {
        for (UINTN x = 0; x < width; ++x) {
          frame_[(destination_y + y) * Width() + destination_x + x] = Packed(*buffer);
        }
      }
      return EFI_SUCCESS;
    case EfiBltVideoToBltBuffer:
      if (buffer == nullptr || !Fits(source_x, source_y, width, height)) break;
      for (UINTN y = 0; y < height; ++y) {
        for (UINTN x = 0; x < width; ++x) {
          buffer[(destination_y + y) * stride + destination_x + x] =
              Unpacked(frame_[(source_y + y) * Width() + source_x + x]);
        }
      }
      return EFI_SUCCESS;
    case EfiBltBufferToVideo:
      if (buffer == nullptr || !Fits(destination_x, destination_y, width, height)) break;
      for (UINTN y = 0; y < height; ++y) {
        for (UINTN x = 0; x < width; ++x) {
          frame_[(destination_y + y) * Width() + destination_x + x] =
              Packed(buffer[(source_y + y) * stride + source_x + x]);
        }
      }
      return EFI_SUCCESS;
    case EfiBltVideoToVideo: {
      if (!Fits(source_x, source_y, width, height) ||
          !Fits(destination_x, destination_y, width, height)) {
        break;
      }
      std::vector<uint32_t> copy(width * height);
      for (UINTN y = 0; y < height; ++y) {
        std::memcpy(&copy[y * width], &frame_[(source_y + y) * Width() + source_x],
                    width * sizeof(uint32_t));
      }
      for (UINTN y = 0; y < height; ++y) {
        std::memcpy(&frame_[(destination_y + y) * Width() + destination_x], &copy[y * width],
                    width * sizeof(uint32_t));
      }
      return EFI_SUCCESS;
    }
    default:
      break;
  }
  ReportViolation("Blt of " + std::to_string(width) + " x " + std::to_string(height) +
                  " that does not fit the " + std::to_string(Width()) + " x " +
                  std::to_string(Height()) + " screen, or without a buffer");
  return EFI_INVALID_PARAMETER;
}
