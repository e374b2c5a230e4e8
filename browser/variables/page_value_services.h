// The operations of the variable cache that the callbacks and the form-set registration call:
// a page saved or discarded at a driver's request, and the caches grown for a new form set's
// variables.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "browser/variables/page_controls.h"
#include "browser/variables/variable_cache.h"
#include "uefi/hii_package.h"

// Writes the page's values, and those of the pages its submenus lead to, from the working cache
// into their stores; each variable is read and written once. The working cache stays as it is.
// Controls without storage, submenus without a live target and bytes past a stored value are
// skipped; the language and the orders are written as the full save writes them. EFI_NOT_READY
// without a cache, else the first failure.
EFI_STATUS SavePage(UINTN page_index);
// Copies the stored values of the page and its subpages over the working cache (no hook, no
// changed flag); the language and the orders come back as the full discard brings them.
EFI_STATUS DiscardPage(UINTN page_index);

// Grows every cache for the variables a new form set added past `previous_count` (each new slot
// read from its store), lists the form set's pages with the front end and applies their
// defaults, then shows the page the front end asked to be taken to.
void GrowVariableCache(EFI_HII_HANDLE handle, UINTN previous_count);
// Writes the defaults of the page's questions into both defaults caches; a question of a new
// slot (past `previous_count`) whose store had no value also takes its standard default into
// the working cache. Only a running growth knows which new slots had no value.
void ApplyPageControlDefaults(const PAGE_RECORD* page, UINTN previous_count);
