// The operations of the variable cache that the callbacks and the form-set registration call:
// a page saved or discarded at a driver's request, the cache grown for a new form set's
// variables, one slot reloaded from its store, and the stored-value snapshot dropped.
#pragma once

#include "browser/variables/page_controls.h"
#include "browser/variables/variable_cache.h"
#include "uefi/hii_package.h"

EFI_STATUS SavePage(UINTN page_index);
EFI_STATUS DiscardPage(UINTN page_index);
// Grows the caches for the variables a new form set added past `previous_count` and applies the
// defaults of its pages.
void GrowVariableCache(EFI_HII_HANDLE handle, UINTN previous_count);
