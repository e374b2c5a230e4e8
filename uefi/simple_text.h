// The text console protocols: Simple Text Input, Simple Text Input Ex with its key data and
// shift and toggle states, and Simple Text Output with its mode, attributes and colours.
#pragma once

#include <cstddef>

#include "uefi/base.h"

// ---- Keys ---------------------------------------------------------------------------------------

struct EFI_INPUT_KEY {
  uint16_t scan_code;
  CHAR16 unicode_char;
};
static_assert(sizeof(EFI_INPUT_KEY) == 4);

inline constexpr uint16_t SCAN_NULL = 0x00;
inline constexpr uint16_t SCAN_UP = 0x01;
inline constexpr uint16_t SCAN_DOWN = 0x02;
inline constexpr uint16_t SCAN_RIGHT = 0x03;
inline constexpr uint16_t SCAN_LEFT = 0x04;
inline constexpr uint16_t SCAN_HOME = 0x05;
inline constexpr uint16_t SCAN_END = 0x06;
inline constexpr uint16_t SCAN_INSERT = 0x07;
inline constexpr uint16_t SCAN_DELETE = 0x08;
inline constexpr uint16_t SCAN_PAGE_UP = 0x09;
inline constexpr uint16_t SCAN_PAGE_DOWN = 0x0A;
inline constexpr uint16_t SCAN_F1 = 0x0B;
inline constexpr uint16_t SCAN_F2 = 0x0C;
inline constexpr uint16_t SCAN_F3 = 0x0D;
inline constexpr uint16_t SCAN_F4 = 0x0E;
inline constexpr uint16_t SCAN_F5 = 0x0F;
inline constexpr uint16_t SCAN_F6 = 0x10;
inline constexpr uint16_t SCAN_F7 = 0x11;
inline constexpr uint16_t SCAN_F8 = 0x12;
inline constexpr uint16_t SCAN_F9 = 0x13;
inline constexpr uint16_t SCAN_F10 = 0x14;
inline constexpr uint16_t SCAN_F11 = 0x15;
inline constexpr uint16_t SCAN_F12 = 0x16;
inline constexpr uint16_t SCAN_ESC = 0x17;
inline constexpr uint16_t SCAN_PAUSE = 0x48;
inline constexpr uint16_t SCAN_F13 = 0x68;
inline constexpr uint16_t SCAN_F24 = 0x73;
inline constexpr uint16_t SCAN_MUTE = 0x7F;
inline constexpr uint16_t SCAN_VOLUME_UP = 0x80;
inline constexpr uint16_t SCAN_VOLUME_DOWN = 0x81;
inline constexpr uint16_t SCAN_BRIGHTNESS_UP = 0x100;
inline constexpr uint16_t SCAN_BRIGHTNESS_DOWN = 0x101;
inline constexpr uint16_t SCAN_SUSPEND = 0x102;
inline constexpr uint16_t SCAN_HIBERNATE = 0x103;
inline constexpr uint16_t SCAN_TOGGLE_DISPLAY = 0x104;
inline constexpr uint16_t SCAN_RECOVERY = 0x105;
inline constexpr uint16_t SCAN_EJECT = 0x106;

inline constexpr CHAR16 CHAR_NULL = 0x0000;
inline constexpr CHAR16 CHAR_BACKSPACE = 0x0008;
inline constexpr CHAR16 CHAR_TAB = 0x0009;
inline constexpr CHAR16 CHAR_LINEFEED = 0x000A;
inline constexpr CHAR16 CHAR_CARRIAGE_RETURN = 0x000D;

using EFI_KEY_TOGGLE_STATE = uint8_t;

inline constexpr uint32_t EFI_SHIFT_STATE_VALID = 0x80000000;
inline constexpr uint32_t EFI_RIGHT_SHIFT_PRESSED = 0x00000001;
inline constexpr uint32_t EFI_LEFT_SHIFT_PRESSED = 0x00000002;
inline constexpr uint32_t EFI_RIGHT_CONTROL_PRESSED = 0x00000004;
inline constexpr uint32_t EFI_LEFT_CONTROL_PRESSED = 0x00000008;
inline constexpr uint32_t EFI_RIGHT_ALT_PRESSED = 0x00000010;
inline constexpr uint32_t EFI_LEFT_ALT_PRESSED = 0x00000020;
inline constexpr uint32_t EFI_RIGHT_LOGO_PRESSED = 0x00000040;
inline constexpr uint32_t EFI_LEFT_LOGO_PRESSED = 0x00000080;
inline constexpr uint32_t EFI_MENU_KEY_PRESSED = 0x00000100;
inline constexpr uint32_t EFI_SYS_REQ_PRESSED = 0x00000200;

inline constexpr EFI_KEY_TOGGLE_STATE EFI_TOGGLE_STATE_VALID = 0x80;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_KEY_STATE_EXPOSED = 0x40;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_SCROLL_LOCK_ACTIVE = 0x01;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_NUM_LOCK_ACTIVE = 0x02;
inline constexpr EFI_KEY_TOGGLE_STATE EFI_CAPS_LOCK_ACTIVE = 0x04;

struct EFI_KEY_STATE {
  uint32_t key_shift_state;
  EFI_KEY_TOGGLE_STATE key_toggle_state;
};
static_assert(sizeof(EFI_KEY_STATE) == 8);

struct EFI_KEY_DATA {
  EFI_INPUT_KEY key;
  EFI_KEY_STATE key_state;
};
static_assert(sizeof(EFI_KEY_DATA) == 12);
static_assert(offsetof(EFI_KEY_DATA, key_state) == 4);

// ---- Simple Text Input --------------------------------------------------------------------------

inline constexpr EFI_GUID kSimpleTextInputProtocolGuid = {
    0x387477c1, 0x69c7, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL;

using EFI_INPUT_RESET = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self,
                                            BOOLEAN extended_verification);
using EFI_INPUT_READ_KEY = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self,
                                               EFI_INPUT_KEY* key);

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  EFI_INPUT_RESET reset;
  EFI_INPUT_READ_KEY read_key_stroke;
  EFI_EVENT wait_for_key;
};
static_assert(sizeof(EFI_SIMPLE_TEXT_INPUT_PROTOCOL) == 24);

// ---- Simple Text Input Ex -----------------------------------------------------------------------

inline constexpr EFI_GUID kSimpleTextInputExProtocolGuid = {
    0xdd9e7534, 0x7762, 0x4698, {0x8c, 0x14, 0xf5, 0x85, 0x17, 0xa6, 0x25, 0xaa}};

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL;

using EFI_KEY_NOTIFY_FUNCTION = EFI_STATUS(EFIAPI*)(EFI_KEY_DATA* key_data);
using EFI_INPUT_RESET_EX = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self,
                                               BOOLEAN extended_verification);
using EFI_INPUT_READ_KEY_EX = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self,
                                                  EFI_KEY_DATA* key_data);
using EFI_SET_STATE = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self,
                                          EFI_KEY_TOGGLE_STATE* key_toggle_state);
using EFI_REGISTER_KEYSTROKE_NOTIFY =
    EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self, EFI_KEY_DATA* key_data,
                        EFI_KEY_NOTIFY_FUNCTION key_notification_function, void** notify_handle);
using EFI_UNREGISTER_KEYSTROKE_NOTIFY = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* self,
                                                            void* notification_handle);

struct EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL {
  EFI_INPUT_RESET_EX reset;
  EFI_INPUT_READ_KEY_EX read_key_stroke_ex;
  EFI_EVENT wait_for_key_ex;
  EFI_SET_STATE set_state;
  EFI_REGISTER_KEYSTROKE_NOTIFY register_key_notify;
  EFI_UNREGISTER_KEYSTROKE_NOTIFY unregister_key_notify;
};
static_assert(sizeof(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL) == 48);

// ---- Simple Text Output -------------------------------------------------------------------------

inline constexpr EFI_GUID kSimpleTextOutputProtocolGuid = {
    0x387477c2, 0x69c7, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

inline constexpr UINTN EFI_BLACK = 0x00;
inline constexpr UINTN EFI_BLUE = 0x01;
inline constexpr UINTN EFI_GREEN = 0x02;
inline constexpr UINTN EFI_CYAN = 0x03;
inline constexpr UINTN EFI_RED = 0x04;
inline constexpr UINTN EFI_MAGENTA = 0x05;
inline constexpr UINTN EFI_BROWN = 0x06;
inline constexpr UINTN EFI_LIGHTGRAY = 0x07;
inline constexpr UINTN EFI_BRIGHT = 0x08;
inline constexpr UINTN EFI_DARKGRAY = 0x08;
inline constexpr UINTN EFI_LIGHTBLUE = 0x09;
inline constexpr UINTN EFI_LIGHTGREEN = 0x0A;
inline constexpr UINTN EFI_LIGHTCYAN = 0x0B;
inline constexpr UINTN EFI_LIGHTRED = 0x0C;
inline constexpr UINTN EFI_LIGHTMAGENTA = 0x0D;
inline constexpr UINTN EFI_YELLOW = 0x0E;
inline constexpr UINTN EFI_WHITE = 0x0F;

inline constexpr UINTN EFI_BACKGROUND_BLACK = 0x00;
inline constexpr UINTN EFI_BACKGROUND_BLUE = 0x10;
inline constexpr UINTN EFI_BACKGROUND_GREEN = 0x20;
inline constexpr UINTN EFI_BACKGROUND_CYAN = 0x30;
inline constexpr UINTN EFI_BACKGROUND_RED = 0x40;
inline constexpr UINTN EFI_BACKGROUND_MAGENTA = 0x50;
inline constexpr UINTN EFI_BACKGROUND_BROWN = 0x60;
inline constexpr UINTN EFI_BACKGROUND_LIGHTGRAY = 0x70;

// Foreground in the low nibble, background (three bits) above it.
constexpr UINTN EfiTextAttribute(UINTN foreground, UINTN background) {
  return foreground | (background << 4);
}
inline constexpr UINTN kEfiTextForegroundMask = 0x0F;
inline constexpr UINTN kEfiTextBackgroundMask = 0x70;

// Characters the console must draw: box drawing, blocks, shapes and arrows.
inline constexpr CHAR16 BOXDRAW_HORIZONTAL = 0x2500;
inline constexpr CHAR16 BOXDRAW_VERTICAL = 0x2502;
inline constexpr CHAR16 BOXDRAW_DOWN_RIGHT = 0x250C;
inline constexpr CHAR16 BOXDRAW_DOWN_LEFT = 0x2510;
inline constexpr CHAR16 BOXDRAW_UP_RIGHT = 0x2514;
inline constexpr CHAR16 BOXDRAW_UP_LEFT = 0x2518;
inline constexpr CHAR16 BOXDRAW_VERTICAL_RIGHT = 0x251C;
inline constexpr CHAR16 BOXDRAW_VERTICAL_LEFT = 0x2524;
inline constexpr CHAR16 BOXDRAW_DOWN_HORIZONTAL = 0x252C;
inline constexpr CHAR16 BOXDRAW_UP_HORIZONTAL = 0x2534;
inline constexpr CHAR16 BOXDRAW_VERTICAL_HORIZONTAL = 0x253C;
inline constexpr CHAR16 BOXDRAW_DOUBLE_HORIZONTAL = 0x2550;
inline constexpr CHAR16 BOXDRAW_DOUBLE_VERTICAL = 0x2551;
inline constexpr CHAR16 BOXDRAW_DOUBLE_DOWN_RIGHT = 0x2554;
inline constexpr CHAR16 BOXDRAW_DOUBLE_DOWN_LEFT = 0x2557;
inline constexpr CHAR16 BOXDRAW_DOUBLE_UP_RIGHT = 0x255A;
inline constexpr CHAR16 BOXDRAW_DOUBLE_UP_LEFT = 0x255D;
inline constexpr CHAR16 BOXDRAW_DOUBLE_VERTICAL_RIGHT = 0x2560;
inline constexpr CHAR16 BOXDRAW_DOUBLE_VERTICAL_LEFT = 0x2563;
inline constexpr CHAR16 BLOCKELEMENT_FULL_BLOCK = 0x2588;
inline constexpr CHAR16 BLOCKELEMENT_LIGHT_SHADE = 0x2591;
inline constexpr CHAR16 GEOMETRICSHAPE_UP_TRIANGLE = 0x25B2;
inline constexpr CHAR16 GEOMETRICSHAPE_RIGHT_TRIANGLE = 0x25BA;
inline constexpr CHAR16 GEOMETRICSHAPE_DOWN_TRIANGLE = 0x25BC;
inline constexpr CHAR16 GEOMETRICSHAPE_LEFT_TRIANGLE = 0x25C4;
inline constexpr CHAR16 ARROW_LEFT = 0x2190;
inline constexpr CHAR16 ARROW_UP = 0x2191;
inline constexpr CHAR16 ARROW_RIGHT = 0x2192;
inline constexpr CHAR16 ARROW_DOWN = 0x2193;

struct SIMPLE_TEXT_OUTPUT_MODE {
  int32_t max_mode;
  int32_t mode;
  int32_t attribute;
  int32_t cursor_column;
  int32_t cursor_row;
  BOOLEAN cursor_visible;
};
static_assert(sizeof(SIMPLE_TEXT_OUTPUT_MODE) == 24);
static_assert(offsetof(SIMPLE_TEXT_OUTPUT_MODE, cursor_visible) == 20);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL;

using EFI_TEXT_RESET = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                           BOOLEAN extended_verification);
using EFI_TEXT_STRING = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                            const CHAR16* string);
using EFI_TEXT_TEST_STRING = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                                 const CHAR16* string);
using EFI_TEXT_QUERY_MODE = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                                UINTN mode_number, UINTN* columns, UINTN* rows);
using EFI_TEXT_SET_MODE = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                              UINTN mode_number);
using EFI_TEXT_SET_ATTRIBUTE = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                                   UINTN attribute);
using EFI_TEXT_CLEAR_SCREEN = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self);
using EFI_TEXT_SET_CURSOR_POSITION = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                                         UINTN column, UINTN row);
using EFI_TEXT_ENABLE_CURSOR = EFI_STATUS(EFIAPI*)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self,
                                                   BOOLEAN visible);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  EFI_TEXT_RESET reset;
  EFI_TEXT_STRING output_string;
  EFI_TEXT_TEST_STRING test_string;
  EFI_TEXT_QUERY_MODE query_mode;
  EFI_TEXT_SET_MODE set_mode;
  EFI_TEXT_SET_ATTRIBUTE set_attribute;
  EFI_TEXT_CLEAR_SCREEN clear_screen;
  EFI_TEXT_SET_CURSOR_POSITION set_cursor_position;
  EFI_TEXT_ENABLE_CURSOR enable_cursor;
  SIMPLE_TEXT_OUTPUT_MODE* mode;
};
static_assert(sizeof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL) == 80);
static_assert(offsetof(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, mode) == 72);
