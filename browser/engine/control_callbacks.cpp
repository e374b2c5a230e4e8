#include "browser/engine/control_callbacks.h"

#include "browser/engine/expression_evaluator.h"
#include "browser/engine/setup_data.h"
#include "uefi/hii_value.h"

// The owner's configuration access is not called yet: no old value is kept and no call is made.
void SaveControlOldValue(const CONTROL_RECORD* control) {}

EFI_STATUS ProcessControlCallback(const CONTROL_RECORD* control, EFI_QUESTION_ID question_id,
                                  UINTN unused, UINTN kind) {
  return EFI_UNSUPPORTED;
}

namespace {

// True when a condition record of that type on the page holds. A condition that cannot be
// evaluated counts as false.
bool ConditionHoldsOnPage(UINTN page_index, uint16_t type) {
  PAGE_RECORD* page = nullptr;
  if (EFI_ERROR(GetPageRecord(page_index, &page)) || page->hii_handle == kFormSetAbsent ||
      page->hii_handle == kFormSetWithdrawn) {
    return false;
  }
  for (UINTN i = 0; i < page->control_count; ++i) {
    const auto* control = reinterpret_cast<const CONTROL_RECORD*>(gSetupTables.control_area +
                                                                  page->ControlOffsets()[i]);
    if ((control->control_type & kControlTypeMask) != type) continue;
    EXPRESSION_VALUE result = {};
    UINTN consumed = 0;
    if (!EFI_ERROR(EvaluateCondition(control, &result, &consumed)) &&
        result.type == EFI_IFR_TYPE_BOOLEAN && result.value != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The messages of a refusal join with the callbacks; the refusal itself stands here.
bool CheckNoSubmitConditions() {
  const UINTN pages = gSetupTables.page_list == nullptr ? 0 : gSetupTables.page_list->count;
  for (UINTN page = 0; page < pages; ++page) {
    if (ConditionHoldsOnPage(page, kControlNoSubmitIf)) return false;
  }
  return true;
}

bool CheckInconsistentPage(UINTN page_index) {
  return !ConditionHoldsOnPage(page_index, kControlInconsistentIf);
}
