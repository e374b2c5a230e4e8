// The board's cursor protocol: a plain on-screen keyboard in a box of its own. The setup utility
// shows it for text entry, gives it a graphics output whose blits land in a window of its own and
// a pointer that reports only inside the box, and hands it that pointer once a loop pass while the
// pointer is there; each hand-over is when the keyboard looks at the pointer. A click on a key
// types it as if it came from the keyboard.
#pragma once

#include <array>
#include <cstdint>

#include "reference-board/drivers/console/keyboard_layout.h"
#include "uefi/cursor.h"
#include "uefi/hii_font.h"
#include "uefi/simple_text.h"
#include "uefi/system_table.h"

// Where a typed key goes.
using KEY_SINK = void (*)(const EFI_INPUT_KEY& key);

class OnScreenKeyboard {
 public:
  OnScreenKeyboard(EFI_BOOT_SERVICES* boot_services, KEY_SINK sink);
  OnScreenKeyboard(const OnScreenKeyboard&) = delete;
  OnScreenKeyboard& operator=(const OnScreenKeyboard&) = delete;

  CURSOR_PROTOCOL* Protocol() { return &instance_.protocol; }

  KEYBOARD_LAYOUT Layout() const { return layout_; }
  bool ShiftOn() const { return shift_; }
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  // The picture as last drawn: kKeyboardWidth x kKeyboardHeight pixels.
  const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Picture() const { return picture_.data(); }

 private:
  struct INSTANCE {
    CURSOR_PROTOCOL protocol;
    OnScreenKeyboard* owner;
  };
  static OnScreenKeyboard& From(CURSOR_PROTOCOL* self) {
    return *reinterpret_cast<INSTANCE*>(self)->owner;
  }
  static EFI_STATUS EFIAPI Start(CURSOR_PROTOCOL* self);
  static EFI_STATUS EFIAPI Show(CURSOR_PROTOCOL* self);
  static EFI_STATUS EFIAPI Hide(CURSOR_PROTOCOL* self);
  static EFI_STATUS EFIAPI SetMode(CURSOR_PROTOCOL* self, UINTN mode);
  static EFI_STATUS EFIAPI GetSize(CURSOR_PROTOCOL* self, int32_t* width, int32_t* height);
  static EFI_STATUS EFIAPI GetPosition(CURSOR_PROTOCOL* self, int32_t* left, int32_t* top);
  static EFI_STATUS EFIAPI SetPointer(CURSOR_PROTOCOL* self, POINTER_DEVICE_PROTOCOL* pointer);
  static EFI_STATUS EFIAPI Stop(CURSOR_PROTOCOL* self);
  static EFI_STATUS EFIAPI SetGraphicsOutput(CURSOR_PROTOCOL* self,
                                             EFI_GRAPHICS_OUTPUT_PROTOCOL* output, BOOLEAN use);
  static EFI_STATUS EFIAPI GetImage(CURSOR_PROTOCOL* self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels);
  static EFI_STATUS EFIAPI SetPosition(CURSOR_PROTOCOL* self, int32_t left, int32_t top);

  void PlaceOnScreen();
  void ScreenSize(int32_t* width, int32_t* height) const;
  void TrackPointer(POINTER_DEVICE_PROTOCOL* pointer);
  void Press(const KEY_CAP& key);
  void Draw();
  void DrawKey(const KEY_CAP& key);
  void DrawLabel(const KEY_CAP& key, EFI_GRAPHICS_OUTPUT_BLT_PIXEL ink);
  void FreeGlyph(EFI_IMAGE_OUTPUT* glyph);
  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height,
                EFI_GRAPHICS_OUTPUT_BLT_PIXEL colour);
  void Redraw();

  EFI_BOOT_SERVICES* boot_services_;
  KEY_SINK sink_;
  INSTANCE instance_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL* output_ = nullptr;
  EFI_HII_FONT_PROTOCOL* font_ = nullptr;
  KEYBOARD_LAYOUT layout_ = KEYBOARD_LAYOUT::kFull;
  int32_t left_ = 0;
  int32_t top_ = 0;
  bool moved_ = false;  // placed by the caller; kept when the output changes
  const KEY_CAP* hovered_ = nullptr;
  const KEY_CAP* pressed_ = nullptr;
  bool shift_ = false;
  std::array<EFI_GRAPHICS_OUTPUT_BLT_PIXEL, kKeyboardWidth * kKeyboardHeight> picture_{};
};
