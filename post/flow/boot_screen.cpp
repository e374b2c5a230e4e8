#include "post/flow/boot_screen.h"

#include <algorithm>
#include <cstring>

#include "browser/lib/firmware_services.h"
#include "browser/text/screen_buffer.h"
#include "post/flow/post_message_window.h"
#include "uefi/graphics_output.h"
#include "uefi/simple_text.h"

namespace {

constexpr UINTN kFailedBootAttribute = 0x0F;
constexpr UINTN kBoxScreenAttribute = 0x07;
constexpr UINTN kLastPostMessageRow = kMaxScreenRows - 1;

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
  // The console is cleared below: the image goes blank with it, and what the console showed is
  // forgotten so that the next flush repaints whatever is drawn.
  ClearScreenBuffer();
  if (gScreenShadow != nullptr) std::memset(gScreenShadow, 0, sizeof(*gScreenShadow));
  if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut()) {
    out->enable_cursor(out, false);
    out->set_attribute(out, kFailedBootAttribute);
    out->clear_screen(out);
  }
  // The next option's messages start on the last row.
  gPostMessageWindow.cursor_row = std::max(gPostMessageWindow.cursor_row, kLastPostMessageRow);
  gPostMessageWindow.cursor_column = 0;
}

void PrepareTextScreenForBox() {
  SelectConsoleMode();
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = ConsoleOut();
  if (out == nullptr) return;
  out->set_attribute(out, kBoxScreenAttribute);
  out->clear_screen(out);
}
