/*
 * Draws a clickable keyboard into a picture in memory and turns pointer input into keys for a sink
 * function. Protocol calls enter through static functions, most of which find their object with
 * From. SetPointer drives the input: TrackPointer finds the key under the pointer, Press passes it
 * to the sink, and Redraw shows the change. Layout, Shift, hovered and pressed state decide how
 * the picture looks, so a change to them calls for a new drawing. Show reaches the screen only if
 * a graphics output was set before it.
 */
#include "reference-board/drivers/console/on_screen_keyboard.h"

#include <algorithm>

#include "uefi/system_table.h"

namespace {

// The look: a raised panel on the ground colour, hairline key edges, the accent for the key under
// the pointer and for a held key, white labels.
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL Colour(uint32_t rgb) {
  // Blit pixels are stored blue, green, red, reserved: 0x142036 becomes 0x36, 0x20, 0x14, 0.
  return {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb >> 16), 0};
}
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kPanel = Colour(0x142036);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kPanelEdge = Colour(0x2C3D5A);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kKey = Colour(0x1B2A44);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kKeyEdge = Colour(0x2C3D5A);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kAccent = Colour(0x1CECFE);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kPressed = Colour(0x1CECFE);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kLabel = Colour(0xFFFFFF);
constexpr EFI_GRAPHICS_OUTPUT_BLT_PIXEL kPressedLabel = Colour(0x0A1020);

// The box sits centred above the bottom of the screen.
constexpr int32_t kBottomMargin = 48;
// Used while no output with mode information is set; they put the box at left (1024 - 568) / 2 =
// 228 and top 768 - 192 - 48 = 528.
constexpr int32_t kDefaultScreenWidth = 1024;
constexpr int32_t kDefaultScreenHeight = 768;
constexpr int32_t kEdge = 1;
constexpr uint8_t kInkThreshold = 0x80;
constexpr size_t kMaxLabelCharacters = 8;

bool SameKey(const KEY_CAP* a, const KEY_CAP* b) { return a == b; }

}  // namespace

// A glyph's bitmap may follow its header in the same pool block or be a block of its own.
void OnScreenKeyboard::FreeGlyph(EFI_IMAGE_OUTPUT* glyph) {
  // Only a separate block may be freed by itself; an address inside the header's block is not one
  // the pool handed out.
  auto* inline_bitmap = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
      reinterpret_cast<uint8_t*>(glyph) + sizeof(EFI_IMAGE_OUTPUT));
  if (glyph->image.bitmap != nullptr && glyph->image.bitmap != inline_bitmap) {
    boot_services_->free_pool(glyph->image.bitmap);
  }
  boot_services_->free_pool(glyph);
}

OnScreenKeyboard::OnScreenKeyboard(EFI_BOOT_SERVICES* boot_services, KEY_SINK sink)
    : boot_services_(boot_services),
      sink_(sink),
      instance_{{.start = Start,
                 .show = Show,
                 .hide = Hide,
                 .set_mode = SetMode,
                 .get_size = GetSize,
                 .get_position = GetPosition,
                 .set_pointer_interface = SetPointer,
                 .visible = false,
                 .stop = Stop,
                 .set_graphics_output = SetGraphicsOutput,
                 .get_image = GetImage,
                 .set_position = SetPosition},
                this} {
  // No font is known yet, so this first picture has keys without labels; Start looks up the font
  // and draws again.
  PlaceOnScreen();
  Draw();
}

void OnScreenKeyboard::ScreenSize(int32_t* width, int32_t* height) const {
  *width = kDefaultScreenWidth;
  *height = kDefaultScreenHeight;
  if (output_ != nullptr && output_->mode != nullptr && output_->mode->info != nullptr) {
    *width = static_cast<int32_t>(output_->mode->info->horizontal_resolution);
    *height = static_cast<int32_t>(output_->mode->info->vertical_resolution);
  }
}

void OnScreenKeyboard::PlaceOnScreen() {
  if (moved_) return;
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  ScreenSize(&screen_width, &screen_height);
  // The lower bound of 0 keeps the box's top left corner on a screen smaller than the box.
  left_ = std::max(0, (screen_width - kKeyboardWidth) / 2);
  top_ = std::max(0, screen_height - kKeyboardHeight - kBottomMargin);
}

void OnScreenKeyboard::FillRect(int32_t x, int32_t y, int32_t width, int32_t height,
                                EFI_GRAPHICS_OUTPUT_BLT_PIXEL colour) {
  // Clipping to the picture keeps the writes inside the array; a rectangle wholly outside gives an
  // empty loop.
  const int32_t right = std::min(x + width, kKeyboardWidth);
  const int32_t bottom = std::min(y + height, kKeyboardHeight);
  for (int32_t row = std::max(y, 0); row < bottom; ++row) {
    for (int32_t column = std::max(x, 0); column < right; ++column) {
      picture_[row * kKeyboardWidth + column] = colour;
    }
  }
}

// Labels come from the firmware's own font, one glyph at a time, centred on the key.
void OnScreenKeyboard::DrawLabel(const KEY_CAP& key, EFI_GRAPHICS_OUTPUT_BLT_PIXEL ink) {
  if (font_ == nullptr) return;
  CHAR16 single[2] = {shift_ && key.action == KEY_ACTION::kCharacter ? key.shifted : key.character,
                      0};
  const CHAR16* label = key.label != nullptr ? key.label : single;
  EFI_IMAGE_OUTPUT* glyphs[kMaxLabelCharacters] = {};
  int32_t width = 0;
  int32_t height = 0;
  size_t count = 0;
  for (; label[count] != 0 && count < std::size(glyphs); ++count) {
    UINTN baseline = 0;
    if (EFI_ERROR(font_->get_glyph(font_, label[count], nullptr, &glyphs[count], &baseline)) ||
        glyphs[count] == nullptr) {
      // A missing glyph leaves a null slot, adds no width and is skipped below, so the rest of the
      // label still appears.
      glyphs[count] = nullptr;
      continue;
    }
    width += glyphs[count]->width;
    height = std::max<int32_t>(height, glyphs[count]->height);
  }
  // Tab with three glyphs 8 pixels wide would start at 8 + (53 - 24) / 2 = 22.
  int32_t x = key.x + (key.width - width) / 2;
  const int32_t y = key.y + (key.height - height) / 2;
  for (size_t i = 0; i < count; ++i) {
    EFI_IMAGE_OUTPUT* glyph = glyphs[i];
    if (glyph == nullptr) continue;
    for (int32_t row = 0; row < glyph->height; ++row) {
      for (int32_t column = 0; column < glyph->width; ++column) {
        const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& pixel =
            glyph->image.bitmap[row * glyph->width + column];
        const int32_t px = x + column;
        const int32_t py = y + row;
        // The glyph serves as a mask: its bright pixels are drawn in the wanted ink, and the
        // others leave the key's fill visible.
        if (pixel.green >= kInkThreshold && px >= 0 && px < kKeyboardWidth && py >= 0 &&
            py < kKeyboardHeight) {
          picture_[py * kKeyboardWidth + px] = ink;
        }
      }
    }
    x += glyph->width;
    FreeGlyph(glyph);
  }
}

void OnScreenKeyboard::DrawKey(const KEY_CAP& key) {
  const bool held = SameKey(&key, pressed_) || (key.action == KEY_ACTION::kShift && shift_);
  const bool hovered = SameKey(&key, hovered_);
  // This fills the whole key, and the inset fill below leaves 1 pixel of it as the edge. A held
  // key skips the inset and stays solid, which sets it apart from a hovered one although both
  // colours are equal.
  FillRect(key.x, key.y, key.width, key.height, held ? kPressed : (hovered ? kAccent : kKeyEdge));
  if (!held)
    FillRect(key.x + kEdge, key.y + kEdge, key.width - 2 * kEdge, key.height - 2 * kEdge, kKey);
  DrawLabel(key, held ? kPressedLabel : kLabel);
}

void OnScreenKeyboard::Draw() {
  FillRect(0, 0, kKeyboardWidth, kKeyboardHeight, kPanelEdge);
  FillRect(kEdge, kEdge, kKeyboardWidth - 2 * kEdge, kKeyboardHeight - 2 * kEdge, kPanel);
  for (const KEY_CAP& key : KeyboardKeys(layout_)) DrawKey(key);
}

// Draws and, while shown, hands the whole picture to the graphics output.
void OnScreenKeyboard::Redraw() {
  Draw();
  if (!instance_.protocol.visible || output_ == nullptr) return;
  // The zero delta tells the blit that the buffer's rows are exactly as wide as the rectangle.
  output_->blt(output_, picture_.data(), EfiBltBufferToVideo, 0, 0, left_, top_, kKeyboardWidth,
               kKeyboardHeight, 0);
}

// Shift lasts for one key: Shift then a sends A and clears shift_, and the next a is lower case.
// The Shift key returns early to keep its own toggle, so a second press cancels it.
void OnScreenKeyboard::Press(const KEY_CAP& key) {
  switch (key.action) {
    case KEY_ACTION::kShift:
      shift_ = !shift_;
      return;
    case KEY_ACTION::kCharacter:
      sink_({0, shift_ ? key.shifted : key.character});
      break;
    case KEY_ACTION::kScan:
      sink_({key.scan, 0});
      break;
  }
  shift_ = false;
}

// A key is typed when the button is let go over the key it went down on.
void OnScreenKeyboard::TrackPointer(POINTER_DEVICE_PROTOCOL* pointer) {
  // A null pointer or a failed read counts as button up over no key, so a held key is let go
  // without typing.
  const KEY_CAP* over = nullptr;
  bool down = false;
  if (pointer != nullptr) {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    if (!EFI_ERROR(pointer->get_position(pointer, &x, &y, &z))) {
      // From screen to box coordinates: with the box at (228, 528), a pointer at (240, 540) gives
      // (12, 12), the 1 key of the full layout.
      over = KeyAt(layout_, x - left_, y - top_);
      down = pointer->get_event_code(pointer) == kPointerEventLeftButton;
    }
  }
  // The old state is kept so that repeated calls repaint the box only when something visible has
  // changed.
  const KEY_CAP* was_hovered = hovered_;
  const KEY_CAP* was_pressed = pressed_;
  const bool was_shift = shift_;
  hovered_ = over;
  if (down && pressed_ == nullptr) {
    pressed_ = over;
  } else if (!down && pressed_ != nullptr) {
    if (pressed_ == over) Press(*pressed_);
    pressed_ = nullptr;
  }
  if (hovered_ != was_hovered || pressed_ != was_pressed || shift_ != was_shift) Redraw();
}

EFI_STATUS EFIAPI OnScreenKeyboard::Start(CURSOR_PROTOCOL* self) {
  OnScreenKeyboard& keyboard = From(self);
  if (keyboard.font_ == nullptr) {
    keyboard.boot_services_->locate_protocol(&kHiiFontProtocolGuid, nullptr,
                                             reinterpret_cast<void**>(&keyboard.font_));
  }
  keyboard.PlaceOnScreen();
  keyboard.Draw();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::Show(CURSOR_PROTOCOL* self) {
  OnScreenKeyboard& keyboard = From(self);
  // Set first, because Redraw blits only while visible.
  self->visible = true;
  keyboard.Redraw();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::Hide(CURSOR_PROTOCOL* self) {
  OnScreenKeyboard& keyboard = From(self);
  self->visible = false;
  keyboard.hovered_ = nullptr;
  keyboard.pressed_ = nullptr;
  keyboard.shift_ = false;
  // Draw, not Redraw: the picture returns to its resting look, and the pixels already on screen
  // are left to the caller.
  keyboard.Draw();
  return EFI_SUCCESS;
}

// Mode 0 leaves the layout as it was: the keyboard shown by a hot key keeps its keys.
EFI_STATUS EFIAPI OnScreenKeyboard::SetMode(CURSOR_PROTOCOL* self, UINTN mode) {
  OnScreenKeyboard& keyboard = From(self);
  KEYBOARD_LAYOUT layout = keyboard.layout_;
  if (mode == kCursorModeDigits) {
    layout = KEYBOARD_LAYOUT::kDigits;
  } else if (mode == kCursorModeFull) {
    layout = KEYBOARD_LAYOUT::kFull;
  } else if (mode != kCursorModeOff) {
    return EFI_UNSUPPORTED;
  }
  if (layout == keyboard.layout_) return EFI_SUCCESS;
  keyboard.layout_ = layout;
  // Both point into the old layout's table, so they could match no key of the new one.
  keyboard.hovered_ = nullptr;
  keyboard.pressed_ = nullptr;
  keyboard.Redraw();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::GetSize(CURSOR_PROTOCOL* self, int32_t* width,
                                            int32_t* height) {
  if (width == nullptr || height == nullptr) return EFI_INVALID_PARAMETER;
  *width = kKeyboardWidth;
  *height = kKeyboardHeight;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::GetPosition(CURSOR_PROTOCOL* self, int32_t* left,
                                                int32_t* top) {
  if (left == nullptr || top == nullptr) return EFI_INVALID_PARAMETER;
  *left = From(self).left_;
  *top = From(self).top_;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::SetPointer(CURSOR_PROTOCOL* self,
                                               POINTER_DEVICE_PROTOCOL* pointer) {
  OnScreenKeyboard& keyboard = From(self);
  // The pointer is used during this call only and not stored, so the caller must hand it over
  // again for each look.
  if (self->visible) keyboard.TrackPointer(pointer);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::Stop(CURSOR_PROTOCOL* self) {
  Hide(self);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::SetGraphicsOutput(CURSOR_PROTOCOL* self,
                                                      EFI_GRAPHICS_OUTPUT_PROTOCOL* output,
                                                      BOOLEAN use) {
  OnScreenKeyboard& keyboard = From(self);
  keyboard.output_ = use ? output : nullptr;
  // Centres the box for the new screen size unless the caller has moved it; nothing is drawn until
  // the next Redraw.
  keyboard.PlaceOnScreen();
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI OnScreenKeyboard::GetImage(CURSOR_PROTOCOL* self,
                                             EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels) {
  if (pixels == nullptr) return EFI_INVALID_PARAMETER;
  const OnScreenKeyboard& keyboard = From(self);
  // The caller's buffer must hold 568 x 192 = 109056 pixels. The copy works while hidden too.
  std::copy(keyboard.picture_.begin(), keyboard.picture_.end(), pixels);
  return EFI_SUCCESS;
}

// The caller moved the box (its window was dragged); the box stays on the screen.
EFI_STATUS EFIAPI OnScreenKeyboard::SetPosition(CURSOR_PROTOCOL* self, int32_t left, int32_t top) {
  OnScreenKeyboard& keyboard = From(self);
  int32_t screen_width = 0;
  int32_t screen_height = 0;
  keyboard.ScreenSize(&screen_width, &screen_height);
  // std::clamp needs an upper bound not below the lower one, hence the inner max for small
  // screens. On a 1024-pixel-wide screen a left of 900 becomes 1024 - 568 = 456.
  keyboard.left_ = std::clamp(left, 0, std::max(0, screen_width - kKeyboardWidth));
  keyboard.top_ = std::clamp(top, 0, std::max(0, screen_height - kKeyboardHeight));
  // From here on PlaceOnScreen no longer centres the box.
  keyboard.moved_ = true;
  return EFI_SUCCESS;
}
