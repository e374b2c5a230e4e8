// Searches over the condition in front of a control: the value its suppress-if tests, the
// question that its suppress-if or gray-out-if depends on, and the variable-keyed record of the
// setup data that stands for that question's variable (a run-time list or action).
#pragma once

#include "browser/engine/setup_data_records.h"

inline constexpr uint16_t kNoSuppressIfValue = 0xFFFF;
inline constexpr uint16_t kNoConditionValue = 0xFFFE;

// The 16-bit value of the first EQ_ID_VAL of the last suppress-if from `condition` up to
// `question`; kNoSuppressIfValue when there is none.
uint16_t GetSuppressIfTestValue(const uint8_t* condition, const uint8_t* question);

// The variable slot of the question that the control's suppress-if or gray-out-if (optionally
// negated) compares with EQ_ID_VAL or EQ_ID_VAL_LIST: found on the control's page, else on the
// other pages of its form set; 0 when none.
UINTN FindConditionQuestion(const CONTROL_RECORD* control);

// Walks the conditions in front of the control, starting with the variable of *slot, for the
// first equality whose question's variable has a variable-keyed record (same GUID). Returns that
// equality opcode with the record in *entry and the slot in *slot; null when none.
const uint8_t* FindConditionVariableEntry(const CONTROL_RECORD* control, UINTN* slot,
                                          const VARIABLE_KEYED_RECORD** entry);

// The value that equality compares with (the first list value of a list), from the slot of
// FindConditionQuestion; kNoConditionValue when there is none.
uint16_t GetConditionVariable(const CONTROL_RECORD* control, const VARIABLE_KEYED_RECORD** entry);

// The equality opcode of the control's condition that tests a variable with a variable-keyed
// record, searched from the control's own variable; *slot: that equality's variable. Null when
// none.
const uint8_t* GetConditionQuestionRef(const CONTROL_RECORD* control, UINTN* slot);
