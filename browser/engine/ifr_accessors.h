// What shows or changes a control reads its question through these accessors rather than
// walking IFR itself: tokens, limits and widths of a question opcode, its storage offset, and
// the kind of store a variable is. A null or unknown opcode gives 0.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

EFI_STRING_ID GetPromptToken(const uint8_t* op);
EFI_STRING_ID GetHelpToken(const uint8_t* op);
EFI_STRING_ID GetTitleToken(const uint8_t* op);
uint64_t GetMinimum(const uint8_t* op);
uint64_t GetMaximum(const uint8_t* op);
uint64_t GetStep(const uint8_t* op);
// ONE_OF and NUMERIC: their size; CHECKBOX 1; PASSWORD and STRING twice MaxSize; DATE 4; TIME 3.
UINTN GetStorageWidth(const uint8_t* op);
// The question's byte offset in its variable; 0 for a question of a name/value store, whose
// name is a variable record of its own. Decided from the control's own variable record.
uint16_t GetVariableOffset(const CONTROL_RECORD* control);
// By control type: text 2, date 4, time 3, ordered list MaxContainers, the questions with a
// storage width that width; others 0.
UINTN GetControlWidth(const CONTROL_RECORD* control);

// The bytes of the question's value in its variable: an ordered list's element width times its
// MaxContainers, else the storage width; 0 for a question without storage.
UINTN GetValueWidth(const uint8_t* op);

// True for a variable read and written with GetVariable and SetVariable: an EFI variable store,
// or one of the engine's fixed slots.
bool IsPlainNvramVariable(UINTN slot, const VARIABLE_RECORD* record);

// True for a password control whose typed text passes the board's encoding before it is
// compared or stored: a row of the board's table decides, else the fixed password slots.
bool IsEncodedPasswordControl(const CONTROL_RECORD* control);

// The value that the first equal-to-value test between a control's first condition opcode and
// its question opcode compares with; kNoOpcodeValue when there is none. An action control whose
// suppress-if compares with kActionRefreshTestValue is refreshed by its owner on a timer.
inline constexpr uint16_t kActionRefreshTestValue = 11;
inline constexpr uint16_t kNoOpcodeValue = 0xFFFF;
uint16_t FindOpcodeInForm(const uint8_t* first, const uint8_t* question);

// The position in the page's control list of the question with that id; EFI_NOT_FOUND.
EFI_STATUS FindControlOnPage(UINTN page_index, EFI_QUESTION_ID question_id, UINTN* index);
