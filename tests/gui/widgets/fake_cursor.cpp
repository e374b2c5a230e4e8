#include "tests/gui/widgets/fake_cursor.h"

namespace {

FakeCursor& Cursor(CURSOR_PROTOCOL* self) { return OwnerOf<FakeCursor>(self); }

EFI_STATUS EFIAPI Start(CURSOR_PROTOCOL* self) {
  ++Cursor(self).starts;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Show(CURSOR_PROTOCOL* self) {
  self->visible = 1;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Hide(CURSOR_PROTOCOL* self) {
  self->visible = 0;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(CURSOR_PROTOCOL* self, UINTN mode) {
  Cursor(self).mode = mode;
  Cursor(self).modes.push_back(mode);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetSize(CURSOR_PROTOCOL* self, int32_t* width, int32_t* height) {
  *width = Cursor(self).width;
  *height = Cursor(self).height;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPosition(CURSOR_PROTOCOL* self, int32_t* left, int32_t* top) {
  *left = Cursor(self).left;
  *top = Cursor(self).top;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPosition(CURSOR_PROTOCOL* self, int32_t left, int32_t top) {
  Cursor(self).left = left;
  Cursor(self).top = top;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPointer(CURSOR_PROTOCOL* self, POINTER_DEVICE_PROTOCOL* pointer) {
  Cursor(self).pointer = pointer;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Stop(CURSOR_PROTOCOL* self) { return EFI_SUCCESS; }

EFI_STATUS EFIAPI SetOutput(CURSOR_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_PROTOCOL* output,
                            BOOLEAN use) {
  Cursor(self).output = use ? output : nullptr;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetImage(CURSOR_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels) {
  FakeCursor& cursor = Cursor(self);
  uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
  for (int32_t i = 0; i < cursor.width * cursor.height; ++i) words[i] = cursor.picture_colour;
  return EFI_SUCCESS;
}

}  // namespace

FakeCursor::FakeCursor(FakeFirmware& firmware)
    : cursor_{{.start = Start,
               .show = Show,
               .hide = Hide,
               .set_mode = SetMode,
               .get_size = GetSize,
               .get_position = GetPosition,
               .set_pointer_interface = SetPointer,
               .visible = 0,
               .stop = Stop,
               .set_graphics_output = SetOutput,
               .get_image = GetImage,
               .set_position = SetPosition},
              this} {
  firmware.protocols().InstallPlatformProtocol(nullptr, kCursorProtocolGuid, Protocol());
}

EFI_STATUS FakeCursor::Draw(uint32_t colour, int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, colour);
  return output->blt(output, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels.data()),
                     EfiBltBufferToVideo, 0, 0, x, y, w, h, 0);
}

std::vector<uint32_t> FakeCursor::Read(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xDEADBEEF);
  output->blt(output, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels.data()),
              EfiBltVideoToBltBuffer, x, y, 0, 0, w, h, 0);
  return pixels;
}
