// The options of a one-of, ordered list or checkbox as the screens list them: string tokens and
// values in two parallel arrays, with the options that a suppress-if inside the question hides
// left out. Also the private copy of a control's IFR to which run-time options are appended.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "browser/lib/pool.h"
#include "uefi/hii_package.h"

struct OPTION_LIST {
  EFI_HII_HANDLE handle = nullptr;  // of the tokens
  PoolPtr<EFI_STRING_ID> tokens;
  PoolPtr<uint64_t> values;
  UINTN count = 0;
  bool interactive = false;  // the owner's Callback hears of a change
  EFI_QUESTION_ID question_id = 0;
};

// Fills `list` (its previous arrays are freed). EFI_OUT_OF_RESOURCES when an array cannot be
// allocated; EFI_INVALID_PARAMETER for a control without a question opcode.
EFI_STATUS GetOptionList(const CONTROL_RECORD* control, OPTION_LIST* list);

// The value type (EFI_IFR_TYPE_NUM_SIZE_*) and width of the first option not suppressed;
// EFI_NOT_FOUND when there is none.
EFI_STATUS GetOptionValueType(const CONTROL_RECORD* control, uint8_t* type, UINTN* width);

// Copies the bytes from the control's condition to its question, and the question opcode, into
// a new pool buffer with `room` more bytes, and points the control at the copies. *buffer gets
// the new buffer, which the caller owns (it begins at the new condition, else the question);
// the result is where the appended opcodes go, null when memory runs out.
uint8_t* DetachControlIfr(UINTN room, CONTROL_RECORD* control, uint8_t** buffer);
