// Whether a control is shown, suppressed, grayed out, inconsistent or refused for submission:
// the chain of conditions in front of it folded into one result, the access bits of the setup
// data over that, and the checks that refuse a save or a page while such a condition holds.
#pragma once

#include "browser/engine/setup_data_records.h"

enum CONTROL_CONDITION : uint8_t {
  kConditionShown = 0,
  kConditionSuppressed = 1,
  kConditionGrayedOut = 3,
  kConditionInconsistent = 4,
  kConditionNoSubmit = 5,
};

inline bool IsVisible(CONTROL_CONDITION condition) {
  return condition == kConditionShown || condition == kConditionGrayedOut;
}

CONTROL_CONDITION EvaluateControlConditions(const CONTROL_RECORD* control);
// The same for the control's handle, page and question with the condition at `condition` and
// the question opcode `question` (an option's conditions, for one).
CONTROL_CONDITION EvaluateConditionAt(const CONTROL_RECORD* control, const uint8_t* condition,
                                      const uint8_t* question);

// True, after the message is shown, when a no-submit-if of any page holds: the save must not go
// on. A holding condition refuses the save even when no message can be shown.
bool CheckNoSubmitConditions();
// True, after the message is shown, when an inconsistent-if of the page holds.
bool CheckInconsistentPage(UINTN page_index);
