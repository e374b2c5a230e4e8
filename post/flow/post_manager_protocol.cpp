// The POST-manager interface: printing on the POST screen, the POST progress bar, and the box
// operations, which go to another driver's override when one is installed and otherwise to the
// text-mode boxes.
#include <algorithm>
#include <cstring>

#include "browser/engine/browser_action.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/post_services.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/text/screen_buffer.h"
#include "browser/text/text_boxes.h"
#include "post/boot/boot_options.h"
#include "post/flow/boot_screen.h"
#include "post/flow/logo_drawing.h"
#include "post/flow/logo_table.h"
#include "post/flow/post_flow.h"
#include "post/flow/post_manager.h"
#include "post/flow/post_message_window.h"
#include "post/flow/post_screen.h"
#include "post/flow/post_status.h"
#include "uefi/post_ui_override.h"

POST_UI_OVERRIDE_PROTOCOL* gPostUiOverride = nullptr;
uint8_t gPostFlags[kPostFlagCount] = {};

namespace {

constexpr UINTN kInPlaceMode = 1;
constexpr UINTN kBorderPixels = 2;

EFI_GRAPHICS_OUTPUT_BLT_PIXEL gProgressBackground = {0x00, 0x00, 0x00, 0};
EFI_GRAPHICS_OUTPUT_BLT_PIXEL gProgressBorder = {0xC0, 0xC0, 0xC0, 0};
EFI_GRAPHICS_OUTPUT_BLT_PIXEL gProgressFill = {0xC0, 0xC0, 0xC0, 0};

// The POST progress bar: a caller places it and gives its steps; it draws once the POST logo is
// up, a step at a time.
struct POST_PROGRESS_BAR {
  UINTN x;
  UINTN y;
  UINTN width;  // a whole number of steps
  UINTN height;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* background;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* border;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* fill;
  UINTN step_width;
  UINTN filled_width;
  bool active;   // the logo is up
  bool enabled;  // a caller started it
};

POST_PROGRESS_BAR gProgressBar = {};

// A box member of the override: it takes the arguments of the slot that calls it.
template <typename Function>
Function Member(void* member) {
  return reinterpret_cast<Function>(member);
}

bool HasConsoleOut() { return gSystemTable != nullptr && gSystemTable->con_out != nullptr; }

bool HasGraphicsScreen() {
  return gGraphicsOutput != nullptr && gGraphicsOutput->mode != nullptr &&
         gGraphicsOutput->mode->info != nullptr;
}

// The override, when another driver installed one; it is told the POST state first.
POST_UI_OVERRIDE_PROTOCOL* Override() {
  return EFI_ERROR(SyncPostUiOverride()) ? nullptr : gPostUiOverride;
}

void FillScreenRect(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* colour, UINTN x, UINTN y, UINTN width,
                    UINTN height) {
  if (gQuietBoot == 0 || !HasGraphicsScreen()) return;
  // A bar placed partly off the screen is drawn as far as the screen reaches.
  const UINTN screen_width = gGraphicsOutput->mode->info->horizontal_resolution;
  const UINTN screen_height = gGraphicsOutput->mode->info->vertical_resolution;
  if (x >= screen_width || y >= screen_height) return;
  width = std::min(width, screen_width - x);
  height = std::min(height, screen_height - y);
  if (width == 0 || height == 0) return;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL pixel = *colour;
  gGraphicsOutput->blt(gGraphicsOutput, &pixel, EfiBltVideoFill, 0, 0, x, y, width, height, 0);
}

EFI_STATUS WriteMessage(const CHAR16* text, bool new_line) {
  if (gPostPrintEnabled == 0) return EFI_UNSUPPORTED;
  if (!HasConsoleOut()) return EFI_NOT_READY;
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  return WritePostMessage(text, new_line);
}

EFI_STATUS EFIAPI PrintPostMessage(const CHAR16* text) { return WriteMessage(text, true); }

EFI_STATUS EFIAPI PrintPostMessageInPlace(const CHAR16* text, UINTN mode) {
  if (gPostPrintEnabled == 0 || mode != kInPlaceMode) return EFI_UNSUPPORTED;
  return WriteMessage(text, false);
}

EFI_GRAPHICS_OUTPUT_BLT_PIXEL AsBltPixel(uint32_t pixel) {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL blt;
  std::memcpy(&blt, &pixel, sizeof(blt));
  return blt;
}

EFI_STATUS EFIAPI DrawPostTextImage(const CHAR16* text, UINTN x, UINTN y, UINTN placement,
                                    uint32_t foreground, uint32_t background) {
  if (!HasConsoleOut()) return EFI_NOT_READY;
  LocateGraphicsOutput();
  if (!HasGraphicsScreen() || gQuietBoot == 0) return EFI_UNSUPPORTED;
  if (text == nullptr) return EFI_INVALID_PARAMETER;
  if (*text == 0) return EFI_SUCCESS;
  UINTN width = 0;
  UINTN height = 0;
  UINTN stride = 0;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
  const EFI_STATUS status = RenderTextImage(text, AsBltPixel(foreground), AsBltPixel(background),
                                            &width, &height, &pixels, &stride);
  const PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> image(pixels);
  if (EFI_ERROR(status)) return status;
  DrawImageAt(image.get(), placement, width, height, static_cast<INTN>(x), static_cast<INTN>(y),
              stride);
  return status;
}

EFI_STATUS EFIAPI ShowPostMessageBox(const CHAR16* title, const CHAR16* text, uint8_t box_type,
                                     uint8_t* chosen_button) {
  if (!HasConsoleOut()) return EFI_NOT_READY;
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::show_post_message_box)>(override->message_box)(
        title, text, box_type, chosen_button);
  }
  // On the text POST screen the graphics under the box come back afterwards.
  UINTN width = 0;
  UINTN height = 0;
  PoolPtr<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> screen;
  if (PostStatus().state == kPostTextScreen && HasGraphicsScreen()) {
    width = gGraphicsOutput->mode->info->horizontal_resolution;
    height = gGraphicsOutput->mode->info->vertical_resolution;
    screen = AllocatePool<EFI_GRAPHICS_OUTPUT_BLT_PIXEL>(width * height *
                                                         sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    if (screen != nullptr &&
        EFI_ERROR(gGraphicsOutput->blt(gGraphicsOutput, screen.get(), EfiBltVideoToBltBuffer, 0, 0,
                                       0, 0, width, height, 0))) {
      screen.reset();
    }
  }
  const EFI_STATUS status = ShowTextMessage(title, text, box_type, chosen_button);
  if (screen != nullptr && HasGraphicsScreen()) {
    gGraphicsOutput->blt(gGraphicsOutput, screen.get(), EfiBltBufferToVideo, 0, 0, 0, 0, width,
                         height, 0);
  }
  return status;
}

EFI_STATUS EFIAPI LeaveQuietBoot() {
  if (gPostPrintEnabled == 0 || gQuietBoot == 0 || !HasGraphicsScreen()) return EFI_UNSUPPORTED;
  gQuietBoot = 0;
  ClearGraphicsScreen();
  InvalidateBootLogo();
  if (gTextRows != 0) MarkDirtyRows(0, gTextRows - 1);
  FlushScreenBuffer();
  ReinitPostScreen();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetPostCursor(UINTN column, UINTN row) {
  if (column >= gTextColumns || row >= gTextRows) return EFI_UNSUPPORTED;
  gPostMessageWindow.cursor_column = column;
  gPostMessageWindow.cursor_row = row;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPostCursor(UINTN* column, UINTN* row) {
  if (column == nullptr || row == nullptr) return EFI_INVALID_PARAMETER;
  *column = std::min(gPostMessageWindow.cursor_column, gTextColumns == 0 ? 0 : gTextColumns - 1);
  *row = std::min(gPostMessageWindow.cursor_row, gTextRows == 0 ? 0 : gTextRows - 1);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI StartPostProgressBar(UINTN x, UINTN y, UINTN width, UINTN height, UINTN steps) {
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::start_post_progress_bar)>(
        override->start_progress_bar)(x, y, width, height, steps);
  }
  if (steps == 0) return EFI_INVALID_PARAMETER;
  POST_PROGRESS_BAR& bar = gProgressBar;
  bar.x = x;
  bar.y = y;
  bar.height = height;
  bar.step_width = width / steps;
  bar.width = bar.step_width * steps;
  bar.background = &gProgressBackground;
  bar.border = &gProgressBorder;
  bar.fill = &gProgressFill;
  bar.active = false;
  bar.enabled = true;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI StepPostProgressBar() {
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override())
    return Member<decltype(POST_MANAGER_PROTOCOL::step_post_progress_bar)>(
        override->step_progress_bar)();
  if (!gProgressBar.enabled) return EFI_UNSUPPORTED;
  DrawPostProgressBar();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI QueryPostState(UINTN first, UINTN second, UINTN third, UINTN fourth) {
  if (gPostFlags[kPostFlagOverrideOwnsState] == 1 && gPostUiOverride != nullptr) {
    return Member<decltype(POST_MANAGER_PROTOCOL::query_post_state)>(
        gPostUiOverride->query_post_state)(first, second, third, fourth);
  }
  return static_cast<EFI_STATUS>(PostStatus().state);
}

EFI_STATUS EFIAPI ShowPostInfoBox(const CHAR16* title, const CHAR16* text, UINTN seconds,
                                  void** box) {
  if (!HasConsoleOut()) return EFI_NOT_READY;
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::show_post_info_box)>(override->info_box)(
        title, text, seconds, box);
  }
  return ShowTextInfoBox(title, text, seconds, reinterpret_cast<EFI_EVENT*>(box));
}

EFI_STATUS EFIAPI SetPostTextAttribute(uint8_t attribute) {
  gPostTextAttribute = attribute;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPostTextAttribute(uint8_t* attribute) {
  if (attribute == nullptr) return EFI_INVALID_PARAMETER;
  *attribute = gPostTextAttribute;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ShowPostMenu(EFI_HANDLE hii_handle, uint16_t title_token, uint16_t help_token,
                               POST_MENU_ITEM* items, UINTN item_count, UINTN* selected) {
  if (!HasConsoleOut() || PostStatus().state < kPostReady) return EFI_NOT_READY;
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::show_post_menu)>(override->menu)(
        hii_handle, title_token, help_token, items, item_count, selected);
  }
  return ShowTextPopupMenu(static_cast<EFI_HII_HANDLE>(hii_handle), title_token, help_token, items,
                           item_count, selected);
}

EFI_STATUS EFIAPI ShowPostMessageBoxWithKeys(const CHAR16* title, const CHAR16* text,
                                             const CHAR16* legend, UINTN style, uint8_t box_type,
                                             const uint16_t* options, UINTN option_count,
                                             const POST_BOX_KEY* keys, UINTN key_count,
                                             UINTN* choice, POST_BOX_KEY* key_pressed) {
  if (!HasConsoleOut()) return EFI_NOT_READY;
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::show_post_message_box_with_keys)>(
        override->message_box_with_keys)(title, text, legend, style, box_type, options,
                                         option_count, keys, key_count, choice, key_pressed);
  }
  return ShowTextMessageBox(title, text, legend, style, box_type, options, option_count, keys,
                            key_count, choice, key_pressed);
}

EFI_STATUS EFIAPI ShowPostProgressBox(UINTN action, const CHAR16* title, const CHAR16* text,
                                      const CHAR16* legend, UINTN percent, void** box,
                                      POST_BOX_KEY* key_pressed) {
  if (!HasConsoleOut()) return EFI_NOT_READY;
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::show_post_progress_box)>(override->progress_box)(
        action, title, text, legend, percent, box, key_pressed);
  }
  return DrawTextProgressBox(action, title, text, legend, percent, box, key_pressed);
}

EFI_STATUS EFIAPI ShowPostEntryBox(EFI_HANDLE hii_handle, uint16_t title_token,
                                   POST_ENTRY_FIELD* fields, UINTN field_count,
                                   POST_ENTRY_VALIDATOR validate) {
  if (!HasConsoleOut()) return EFI_NOT_READY;
  if (POST_UI_OVERRIDE_PROTOCOL* override = Override()) {
    return Member<decltype(POST_MANAGER_PROTOCOL::show_post_entry_box)>(override->entry_box)(
        hii_handle, title_token, fields, field_count, validate);
  }
  return ShowTextEntryBox(static_cast<EFI_HII_HANDLE>(hii_handle), title_token, fields, field_count,
                          validate);
}

EFI_STATUS ShareState(POST_UI_OVERRIDE_PROTOCOL* override, POST_UI_SHARED_STATE selector,
                      void* pointer) {
  const bool third = selector == kShareHiiHandle || selector == kShareLanguages ||
                     selector == kShareGraphicsOutput;
  return override->share_state(selector, 1, third ? pointer : nullptr, third ? nullptr : pointer);
}

}  // namespace

EFI_STATUS SyncPostUiOverride() {
  if (gPostUiOverride == nullptr) {
    const EFI_STATUS status = gBootServices->locate_protocol(
        &kPostUiOverrideProtocolGuid, nullptr, reinterpret_cast<void**>(&gPostUiOverride));
    if (EFI_ERROR(status) || gPostUiOverride == nullptr) {
      gPostUiOverride = nullptr;
      return EFI_ERROR(status) ? status : EFI_NOT_FOUND;
    }
  }
  POST_UI_OVERRIDE_PROTOCOL* override = gPostUiOverride;
  ShareState(override, kShareHiiHandle, &gEngineHiiHandle);
  override->share_state(kShareLanguages, 1, &gLanguageList, &gLanguageCount);
  ShareState(override, kShareGraphicsOutput, &gGraphicsOutput);
  if (gPostFlags[kPostFlagOverrideOwnsState] == 0)
    ShareState(override, kSharePostState, SharedPostState());
  ShareState(override, kShareQuietBoot, &gQuietBoot);
  ShareState(override, kSharePostFlags, gPostFlags);
  ShareState(override, kShareBootPlaceholder, &gBootOrderPlaceholder);
  ShareState(override, kShareDriverPlaceholder, &gDriverOrderPlaceholder);
  ShareState(override, kShareBootLogoTable, &gBootLogoTable);
  const EFI_STATUS shared = ShareState(override, kShareBootLogoTableKey, &gBootLogoTableKey);
  override->hand_over(gImageHandle, gSystemTable);
  return shared;
}

void ShowPostProgressBar() {
  gProgressBar.active = true;
  if (gProgressBar.enabled) gPostManagerInterface.step_post_progress_bar();
}

void DrawPostProgressBar() {
  POST_PROGRESS_BAR& bar = gProgressBar;
  bar.filled_width += bar.step_width;
  if (!bar.active || bar.filled_width > bar.width) return;
  FillScreenRect(bar.background, bar.x, bar.y, bar.width, bar.height);
  FillScreenRect(bar.fill, bar.x, bar.y, bar.filled_width, bar.height);
  FillScreenRect(bar.border, bar.x, bar.y, bar.width, kBorderPixels);
  if (bar.height > kBorderPixels) {
    FillScreenRect(bar.border, bar.x, bar.y + bar.height - kBorderPixels, bar.width, kBorderPixels);
  }
  FillScreenRect(bar.border, bar.x, bar.y, kBorderPixels, bar.height);
  if (bar.width > kBorderPixels) {
    FillScreenRect(bar.border, bar.x + bar.width - kBorderPixels, bar.y, kBorderPixels, bar.height);
  }
}

BROWSER_ACTION MapInputEventToAction(const void* record) {
  if (record == nullptr) return kActionNone;
  uint32_t kind = 0;
  std::memcpy(&kind, record, sizeof(kind));
  switch (kind) {
    case kPointerEventEscape:
      return kActionEscape;
    case kPointerEventButton1:
      return kActionPointerButton1;
    case kPointerEventSelect:
      return kActionSelect;
    case kPointerEventButton2:
      return kActionPointerButton2;
    case kPointerEventButton3:
      return kActionPointerButton3;
    default:
      return kActionNone;
  }
}

POST_MANAGER_PROTOCOL gPostManagerInterface = {
    RunPostBootFlow,      PrintPostMessage,     PrintPostMessageInPlace,
    DrawPostTextImage,    ShowPostMessageBox,   LeaveQuietBoot,
    SetPostCursor,        GetPostCursor,        StartPostProgressBar,
    StepPostProgressBar,  QueryPostState,       ShowPostInfoBox,
    SetPostTextAttribute, ShowPostMenu,         ShowPostMessageBoxWithKeys,
    ShowPostProgressBox,  GetPostTextAttribute, ShowPostEntryBox,
};
