#include "post/security/password_prompt.h"

#include <algorithm>

#include "browser/engine/hii_string.h"
#include "browser/engine/string_display_width.h"
#include "browser/hooks/hook_runner.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_print.h"
#include "browser/text/timer_object.h"
#include "post/flow/post_manager.h"
#include "post/flow/post_screen.h"
#include "uefi/simple_text.h"

namespace {

constexpr uint8_t kBoxAttribute = 0x1F;    // white on blue
constexpr uint8_t kFieldAttribute = 0x71;  // blue on light grey
constexpr UINTN kTitleMargin = 6;
constexpr UINTN kFieldMargin = 4;
constexpr UINTN kBoxRowsAroundLines = 4;
constexpr UINTN kScreenEdges = 2;
constexpr UINTN kBoxTopRowsBelowCentre = 5;
constexpr UINTN kRowsAroundMessage = 2;
constexpr uint16_t kEscapeScan = 0x17;
constexpr CHAR16 kEnterCharacter = 13;
constexpr CHAR16 kBackspaceCharacter = 8;
constexpr CHAR16 kFirstPrintable = 0x20;
constexpr CHAR16 kLastPrintable = 0x7E;
constexpr CHAR16 kMask = u'*';

UINTN Cells(const CHAR16* text) { return GetStringDisplayWidth(text) / kUnitsPerNarrowCell; }

void ResetInput() {
  if (gSystemTable != nullptr && gSystemTable->con_in != nullptr) {
    gSystemTable->con_in->reset(gSystemTable->con_in, false);
  }
}

void ShowCursorAt(UINTN column, UINTN row) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* out = gSystemTable->con_out;
  if (out == nullptr) return;
  out->set_cursor_position(out, column, row);
  out->enable_cursor(out, true);
}

// One cell in the colour it already has: the field's, or the box's under a message.
void PutKeepingColour(CHAR16 character, UINTN column, UINTN row) {
  const CHAR16 text[] = {character, 0};
  PrintAt(column, row, text, kKeepAttribute);
}

void ShowMasked(UINTN typed, UINTN max_length, UINTN column, UINTN row) {
  for (UINTN i = 0; i < max_length && column + i < gTextColumns; ++i) {
    PutKeepingColour(i < typed ? kMask : u' ', column + i, row);
  }
  MarkDirtyRows(row, row);
  FlushScreenBuffer();
  const UINTN cursor = typed < max_length ? typed : max_length - 1;
  ShowCursorAt(column + cursor, row);
}

}  // namespace

POST_UI_OVERRIDE_PROTOCOL* FindPostUiOverride() {
  return EFI_ERROR(SyncPostUiOverride()) ? nullptr : gPostUiOverride;
}

void DrawPasswordBox(uint16_t title_token, UINTN width, UINTN* column, UINTN* row) {
  if (POST_UI_OVERRIDE_PROTOCOL* override_ui = FindPostUiOverride()) {
    override_ui->draw_password_box(title_token, width, column, row);
    return;
  }
  // Over the quiet-boot logo the console shows graphics, where text would not appear.
  SetConsoleScreenMode(EfiConsoleControlScreenText);
  SelectConsoleMode();
  ClearGraphicsScreen();
  FlushScreenBuffer();

  PoolPtr<CHAR16> title(title_token == kNoTitleToken
                            ? nullptr
                            : GetHiiString(gEngineHiiHandle, title_token, nullptr));
  UINTN box_width = width + kFieldMargin;
  if (title != nullptr) box_width = std::max(box_width, Cells(title.get()) + kTitleMargin);
  UINTN lines = 1;
  const UINTN usable = gTextColumns > kScreenEdges ? gTextColumns - kScreenEdges : 1;
  if (box_width >= usable) {
    lines = (box_width + usable - 1) / usable;
    box_width = usable;
  }
  const UINTN top =
      gTextRows > kBoxTopRowsBelowCentre ? (gTextRows - kBoxTopRowsBelowCentre) / 2 : 0;
  const UINTN left =
      gTextColumns > box_width + kScreenEdges ? (gTextColumns - box_width - kScreenEdges) / 2 : 0;
  FillArea(left, top, box_width, lines + kBoxRowsAroundLines, kBoxAttribute);
  if (box_width != 0) DrawBox(left, top, box_width, lines + kBoxRowsAroundLines);
  if (title != nullptr && box_width > 3) {
    PrintLinesAt(left + 2, top, box_width - 3, lines, title.get(), kKeepAttribute);
  }
  *column = gTextColumns > box_width ? (gTextColumns - box_width) / 2 + 1 : 1;
  *row = top + lines + 1;
  MarkDirtyRows(top, *row + 2);
  FlushScreenBuffer();
}

EFI_STATUS ReadPasswordInput(CHAR16* buffer, UINTN max_length, UINTN column, UINTN row) {
  if (POST_UI_OVERRIDE_PROTOCOL* override_ui = FindPostUiOverride()) {
    return override_ui->read_password(buffer, max_length, column, row, 0);
  }
  if (buffer == nullptr || max_length == 0) return EFI_INVALID_PARAMETER;
  for (UINTN i = 0; i <= max_length; ++i) buffer[i] = 0;
  FillArea(column, row, max_length, 1, kFieldAttribute);
  ShowMasked(0, max_length, column, row);
  UINTN typed = 0;
  for (;;) {
    KEY_CODE_DATA key = {};
    const EFI_STATUS status = ReadNextTextKey(&key);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status)) {
      for (UINTN i = 0; i < typed; ++i) buffer[i] = 0;
      return status;  // no keyboard to read: the prompt cannot go on
    }
    if (key.scan_code == kEscapeScan) {
      ResetInput();
      for (UINTN i = 0; i < typed; ++i) buffer[i] = 0;
      return EFI_ABORTED;
    }
    if (key.unicode_char == kEnterCharacter) {
      ResetInput();
      return EFI_SUCCESS;
    }
    if (key.unicode_char == kBackspaceCharacter) {
      if (typed > 0) buffer[--typed] = 0;
    } else if (key.unicode_char >= kFirstPrintable && key.unicode_char <= kLastPrintable) {
      if (typed < max_length) buffer[typed++] = key.unicode_char;
    } else if (key.scan_code == 0 && key.unicode_char == 0) {
      CallHook(HOOK_KEY_REFUSED, nullptr);
    }
    ShowMasked(typed, max_length, column, row);
  }
}

void ShowPasswordError(UINTN width, uint16_t token, UINTN column, UINTN row, bool wait) {
  if (POST_UI_OVERRIDE_PROTOCOL* override_ui = FindPostUiOverride()) {
    override_ui->show_password_message(width, token, column, row, wait);
    return;
  }
  PoolPtr<CHAR16> message(GetHiiString(gEngineHiiHandle, token, nullptr));
  FillArea(column, row, width, 1, kBoxAttribute);
  if (message != nullptr) PrintAt(column, row, message.get(), kKeepAttribute);
  MarkDirtyRows(row >= kRowsAroundMessage ? row - kRowsAroundMessage : 0, row + kRowsAroundMessage);
  FlushScreenBuffer();
  if (!wait) return;
  for (;;) {
    KEY_CODE_DATA key = {};
    const EFI_STATUS status = ReadNextTextKey(&key);
    if (status == EFI_NOT_READY) continue;
    if (EFI_ERROR(status) || key.unicode_char == kEnterCharacter) break;
  }
  const UINTN shown = message != nullptr ? Cells(message.get()) : 0;
  for (UINTN i = 0; i < shown && column + i < gTextColumns; ++i) {
    PutKeepingColour(u' ', column + i, row);
  }
  MarkDirtyRows(row, row);
  FlushScreenBuffer();
}
