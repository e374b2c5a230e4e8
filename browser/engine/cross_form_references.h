// Targets of references that lead out of their own form: a form of another form set, named by
// its GUID, becomes the target page of the reference control once every form set is in the
// tables.
#pragma once

#include "browser/engine/setup_data_records.h"

// Fills a reference control's target page and target question.
void ResolveCrossFormReferences(PAGE_RECORD* page, CONTROL_RECORD* control);
// The index of the first live page of the form set with this form id; EFI_INVALID_PARAMETER.
EFI_STATUS FindPageByFormSet(const EFI_GUID& formset, uint16_t form_id, UINTN* page_index);
