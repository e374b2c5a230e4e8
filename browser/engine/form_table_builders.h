// The working builders into which the forms parser appends pages, controls, variables and
// form-set entries, and their merge into the tables that the rest of the engine reads. The
// registration fills the builders with the setup data's records first; the parser appends the
// form sets it parses; the merge makes the result the working tables.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

// A pool buffer with its used and allocated sizes.
struct TABLE_BUFFER {
  uint8_t* data;
  UINTN used;
  UINTN allocated;
};

// Makes room for `extra` more bytes. A buffer grows by at least `step` bytes, and by half its
// size when that is more, so that a table of n records costs O(n) to build.
EFI_STATUS ReserveTableBuffer(TABLE_BUFFER* buffer, UINTN extra, UINTN step);
// Appends `size` bytes (zeroes for null data).
EFI_STATUS AppendTableBuffer(TABLE_BUFFER* buffer, const void* data, UINTN size, UINTN step);
void FreeTableBuffer(TABLE_BUFFER* buffer);

struct FORM_TABLE_BUILDERS {
  TABLE_BUFFER controls;            // CONTROL_RECORDs at multiples of 8; a placeholder at offset 0
  TABLE_BUFFER page_zero;           // page 0: PAGE_RECORD and its control offsets
  TABLE_BUFFER pages;               // the other pages, one after another
  TABLE_BUFFER page_offsets;        // OFFSET_LIST: entry 0 is page 0, entry i the offset in `pages`
  TABLE_BUFFER variables;           // VARIABLE_RECORDs
  TABLE_BUFFER variable_offsets;    // OFFSET_LIST into `variables`
  TABLE_BUFFER formsets;            // FORMSET_GUID_ENTRYs
  TABLE_BUFFER formset_offsets;     // OFFSET_LIST into `formsets`
  UINTN last_variable_slot;         // the slot of the variable added last
  UINTN page_zero_formset_entries;  // form-set entries listed on page 0
};
extern FORM_TABLE_BUILDERS gFormTableBuilders;

// Empty builders: the placeholder control at offset 0, page 0 without controls, and a filler
// form-set entry 0. Whatever the builders held is freed.
EFI_STATUS ResetFormTableBuilders();
void FreeFormTableBuilders();

// Counts and records of the builders, as the parser reads them while it appends.
UINTN BuilderPageCount();
PAGE_RECORD* BuilderPage(UINTN index);
UINTN BuilderVariableCount();
VARIABLE_RECORD* BuilderVariable(UINTN slot);
UINTN BuilderFormSetCount();
FORMSET_GUID_ENTRY* BuilderFormSet(UINTN index);
CONTROL_RECORD* BuilderControl(UINTN offset);

// Appends a control record at the next multiple of 8 and returns its offset in *offset. In
// re-add mode a record freed by the withdrawal, of exactly this size, is overwritten instead.
EFI_STATUS AddControlRecord(const CONTROL_RECORD* record, UINTN size, UINTN* offset);
// Appends a page (header and offsets, `size` bytes) as the next page index.
EFI_STATUS AddPageRecord(const PAGE_RECORD* page, UINTN size);
// Appends a variable record; its slot is kept in last_variable_slot.
EFI_STATUS AddVariableRecord(const VARIABLE_RECORD* record);
EFI_STATUS AddFormSetGuidEntry(const FORMSET_GUID_ENTRY* entry);
// Appends a u32 control offset to a page being built and counts it in the page's header.
EFI_STATUS AppendTableEntry(TABLE_BUFFER* page, uint32_t control_offset);

// Copies the builders into the working tables (page block, control table, variable list and
// form-set list) and points the setup tables at them. The previous merged tables are freed.
EFI_STATUS MergeFormTableBuilders();
// Frees the merged tables; the caller points the setup tables back at the setup data first.
void FreeMergedFormTables();

// Counts every change of the working tables, so that an index over them knows when to rebuild.
extern UINTN gFormTablesGeneration;
