// The message box class: a centred box with a wrapped message, and buttons, up to four custom
// options or a progress bar on its last rows. RunMessageBox shows one modally for a message
// record.
#pragma once

#include <cstddef>

#include "browser/text/box_control.h"
#include "browser/text/subtitle_control.h"
#include "browser/text/text_opcodes.h"

// Names the title and the text of a message: string tokens of a package list (all ones: the
// driver's own).
struct MESSAGE_RECORD {
  uint16_t opcode;
  uint16_t title_token;
  uint32_t reserved0;
  uint64_t hii_handle;
  uint16_t text_token;
  uint8_t reserved1[6];
};
static_assert(sizeof(MESSAGE_RECORD) == 24);
static_assert(offsetof(MESSAGE_RECORD, hii_handle) == 8);
static_assert(offsetof(MESSAGE_RECORD, text_token) == 16);

// The low nibble of a message box's type byte; the high nibble aligns the message.
enum MESSAGE_BOX_TYPE : uint8_t {
  kMessageBoxNoButtons = 0,
  kMessageBoxOk = 1,
  kMessageBoxOkCancel = 2,
  kMessageBoxYesNo = 3,
  kMessageBoxCustom = 4,
  kMessageBoxProgress = 5,
};
inline constexpr uint8_t kMessageBoxTypeMask = 0x0F;
inline constexpr unsigned kMessageAlignmentShift = 4;
inline constexpr UINTN kMaxCustomOptions = 4;
inline constexpr uint8_t kNoButtonChosen = 255;
inline constexpr uint8_t kSecondButton = 1;  // also what Esc chooses
inline constexpr UINTN kMaxMessageBoxWidth = 45;
inline constexpr UINTN kMaxPercent = 100;

struct MESSAGE_BOX_CONTROL {
  BOX_CONTROL box;
  SCREEN_BUFFER* saved_screen;  // only while the front end runs
  SUBTITLE_CONTROL* message_line;
  TEXT_SUBTITLE_OPCODE* message_opcode;
  uint8_t type;
  uint8_t selected;
  uint8_t first_button_width;
  uint8_t second_button_width;
  CHAR16* legend;           // owned: the bottom border of a box without buttons, the progress text
  uint32_t style;           // its low byte chooses the colours
  uint16_t* option_tokens;  // owned
  uint16_t option_count;
  uint64_t percentage;
};

struct MESSAGE_BOX_METHODS {
  CONTROL_METHODS control;
  EFI_STATUS (*set_type)(OBJECT_BASE* object, uint8_t type);
};

extern const MESSAGE_BOX_METHODS gMessageBoxControlMethods;

// The box's type (its buttons or progress bar), through the class's slot.
inline EFI_STATUS SetType(OBJECT_BASE* box, uint8_t type) {
  return MethodsOf<MESSAGE_BOX_METHODS>(box)->set_type(box, type);
}

EFI_STATUS MessageBoxCreate(OBJECT_BASE** object);
EFI_STATUS DrawMessageBoxButtons(MESSAGE_BOX_CONTROL* box);
// A header whose opcode pointer names `record`, for a box's Initialize.
CONTROL_RECORD MessageRecordHeader(const MESSAGE_RECORD* record);

// Shows a message box for `record` until a button is chosen; the button, or kNoButtonChosen
// when the box could not be shown.
uint8_t RunMessageBox(const MESSAGE_RECORD* record, uint8_t type);
uint8_t RunMessageBoxLoop(MESSAGE_BOX_CONTROL* box);
// The choice of the running message box; kNoButtonChosen while none was made.
extern uint8_t gMessageBoxChoice;
void OnMessageBoxChoice(void* owner, OBJECT_BASE* box, void* data);
