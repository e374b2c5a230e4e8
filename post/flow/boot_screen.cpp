#include "post/flow/boot_screen.h"

#include "browser/lib/firmware_services.h"
#include "uefi/graphics_output.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kFailedBootAttribute = 0x0F;
constexpr UINTN kBoxScreenAttribute = 0x07;

EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConsoleOut() {
  return gSystemTable != nullptr ? gSystemTable->con_out : nullptr;
}

}  // namespace

void ClearBootGraphicsScreen() {
  EFI_GRAPHICS_OUTPUT_PROTOCOL* gop = nullptr;
  if (gBootServices->locate_protocol(&kGraphicsOutputProtocolGuid, nullptr,
                                     reinterpret_cast<void**>(&gop)) != EFI_SUCCESS ||
      gop == nullptr || gop->mode == nullptr || gop->mode->info == nullptr)
    return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL black{};
  gop->blt(gop, &black, EfiBltVideoFill, 0, 0, 0, 0, gop->mode->info->horizontal_resolution,
           gop->mode->info->vertical_resolution, 0);
}

void ResetConsoleAfterFailedBoot() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  if (out == nullptr) return;
  out->enable_cursor(out, false);
  out->set_attribute(out, kFailedBootAttribute);
  out->clear_screen(out);
}

void PrepareTextScreenForBox() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  if (out == nullptr) return;
  out->set_attribute(out, kBoxScreenAttribute);
  out->clear_screen(out);
}
