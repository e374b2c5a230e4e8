// A page's controls as the save, discard and defaults walks read them, and the list of pages that
// one page save or discard has already handled.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// EFI_NOT_READY without setup data, EFI_NOT_FOUND for a page without a live handle.
EFI_STATUS GetPageControlCount(UINTN page, UINTN* count);
// EFI_INVALID_PARAMETER for n at or past the count.
EFI_STATUS GetPageControl(UINTN page, UINTN n, CONTROL_RECORD** control);
// The control's question opcode, or null for a statement, rule or condition.
const uint8_t* QuestionOpcode(const CONTROL_RECORD* control);

bool IsPageVisited(UINTN page);
EFI_STATUS MarkPageVisited(UINTN page);
// Empties the list; called after every action request.
void ClearVisitedPages();
