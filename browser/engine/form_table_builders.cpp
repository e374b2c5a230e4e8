#include "browser/engine/form_table_builders.h"

#include <cstring>

#include "browser/engine/engine_error.h"
#include "browser/engine/removed_page_reuse.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"

FORM_TABLE_BUILDERS gFormTableBuilders = {};
UINTN gFormTablesGeneration = 0;

namespace {

constexpr UINTN kControlTableStep = 4096;
constexpr UINTN kPageAlignment = 8;
constexpr UINTN kPageDataStep = 4096;
constexpr UINTN kPageOffsetsFirstSize = 512;
constexpr UINTN kOffsetsStep = 128;
constexpr UINTN kListDataStep = 256;
constexpr UINTN kPageEntryStep = 128;
constexpr CHAR16 kTooManyVariables[] = u"Reached Zub Maximum supported variables";

// The merged tables that the setup tables point at while a registration is in force.
struct MERGED_TABLES {
  uint8_t* page_block;
  uint8_t* controls;
  uint8_t* variables;
  uint8_t* formsets;
};
MERGED_TABLES gMerged = {};

// Page and variable records hold 64-bit handles, so each starts at a multiple of 8.
UINTN AlignPage(UINTN offset) { return (offset + kPageAlignment - 1) & ~(kPageAlignment - 1); }

OFFSET_LIST* ListOf(TABLE_BUFFER& offsets) { return reinterpret_cast<OFFSET_LIST*>(offsets.data); }

UINTN CountOf(const TABLE_BUFFER& offsets) {
  return offsets.data == nullptr ? 0 : reinterpret_cast<const OFFSET_LIST*>(offsets.data)->count;
}

EFI_STATUS AppendOffset(TABLE_BUFFER* offsets, uint32_t offset) {
  const EFI_STATUS status = AppendTableBuffer(offsets, &offset, sizeof(offset), kOffsetsStep);
  if (!EFI_ERROR(status)) ++ListOf(*offsets)->count;
  return status;
}

EFI_STATUS AppendRecord(TABLE_BUFFER* data, TABLE_BUFFER* offsets, const void* record, UINTN size,
                        UINTN step) {
  const UINTN offset = data->used;
  EFI_STATUS status = ReserveTableBuffer(offsets, sizeof(uint32_t), kOffsetsStep);
  if (!EFI_ERROR(status)) status = AppendTableBuffer(data, record, size, step);
  if (!EFI_ERROR(status)) status = AppendOffset(offsets, static_cast<uint32_t>(offset));
  return status;
}

// An OFFSET_LIST followed by its records, offsets counted from the list.
uint8_t* MergeList(TABLE_BUFFER& data, TABLE_BUFFER& offsets) {
  const UINTN count = CountOf(offsets);
  const UINTN list_size = AlignPage(OFFSET_LIST::SizeFor(static_cast<uint32_t>(count)));
  auto* merged = static_cast<uint8_t*>(AllocZeroedBuffer(list_size + data.used));
  if (merged == nullptr) return nullptr;
  auto* list = reinterpret_cast<OFFSET_LIST*>(merged);
  list->count = static_cast<uint32_t>(count);
  for (UINTN i = 0; i < count; ++i) {
    list->Offsets()[i] = static_cast<uint32_t>(ListOf(offsets)->Offsets()[i] + list_size);
  }
  if (data.used != 0) std::memcpy(merged + list_size, data.data, data.used);
  return merged;
}

}  // namespace

EFI_STATUS ReserveTableBuffer(TABLE_BUFFER* buffer, UINTN extra, UINTN step) {
  if (buffer->used + extra <= buffer->allocated) return EFI_SUCCESS;
  UINTN grown = buffer->allocated + (buffer->allocated / 2 > step ? buffer->allocated / 2 : step);
  if (grown < buffer->used + extra) grown = buffer->used + extra + step;
  auto* data = static_cast<uint8_t*>(ReallocPool(buffer->data, buffer->allocated, grown));
  if (data == nullptr) return EFI_OUT_OF_RESOURCES;
  buffer->data = data;
  buffer->allocated = grown;
  return EFI_SUCCESS;
}

EFI_STATUS AppendTableBuffer(TABLE_BUFFER* buffer, const void* data, UINTN size, UINTN step) {
  const EFI_STATUS status = ReserveTableBuffer(buffer, size, step);
  if (EFI_ERROR(status)) return status;
  if (data != nullptr && size != 0) {
    std::memcpy(buffer->data + buffer->used, data, size);
  } else if (size != 0) {
    std::memset(buffer->data + buffer->used, 0, size);
  }
  buffer->used += size;
  return EFI_SUCCESS;
}

void FreeTableBuffer(TABLE_BUFFER* buffer) {
  FreeAndNull(&buffer->data);
  buffer->used = 0;
  buffer->allocated = 0;
}

void FreeFormTableBuilders() {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  for (TABLE_BUFFER* buffer : {&b.controls, &b.page_zero, &b.pages, &b.page_offsets, &b.variables,
                               &b.variable_offsets, &b.formsets, &b.formset_offsets}) {
    FreeTableBuffer(buffer);
  }
  b.last_variable_slot = 0;
  b.page_zero_formset_entries = 0;
}

EFI_STATUS ResetFormTableBuilders() {
  FreeFormTableBuilders();
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  const CONTROL_RECORD placeholder = {};
  const PAGE_RECORD page_zero = {};
  const OFFSET_LIST empty = {};
  const FORMSET_GUID_ENTRY filler = {};
  const uint32_t page_zero_offset = 0;
  EFI_STATUS status =
      AppendTableBuffer(&b.controls, &placeholder, sizeof(placeholder), kControlTableStep);
  if (!EFI_ERROR(status)) {
    status = AppendTableBuffer(&b.page_zero, &page_zero, sizeof(page_zero), kPageEntryStep);
  }
  if (!EFI_ERROR(status)) {
    status = AppendTableBuffer(&b.page_offsets, &empty, sizeof(empty), kPageOffsetsFirstSize);
  }
  if (!EFI_ERROR(status)) status = AppendOffset(&b.page_offsets, page_zero_offset);
  for (TABLE_BUFFER* offsets : {&b.variable_offsets, &b.formset_offsets}) {
    if (!EFI_ERROR(status))
      status = AppendTableBuffer(offsets, &empty, sizeof(empty), kOffsetsStep);
  }
  if (!EFI_ERROR(status)) status = AddFormSetGuidEntry(&filler);
  if (EFI_ERROR(status)) FreeFormTableBuilders();
  return status;
}

UINTN BuilderPageCount() { return CountOf(gFormTableBuilders.page_offsets); }

PAGE_RECORD* BuilderPage(UINTN index) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  if (index >= BuilderPageCount()) return nullptr;
  if (index == 0) return reinterpret_cast<PAGE_RECORD*>(b.page_zero.data);
  return reinterpret_cast<PAGE_RECORD*>(b.pages.data + ListOf(b.page_offsets)->Offsets()[index]);
}

UINTN BuilderVariableCount() { return CountOf(gFormTableBuilders.variable_offsets); }

VARIABLE_RECORD* BuilderVariable(UINTN slot) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  if (slot >= BuilderVariableCount()) return nullptr;
  return reinterpret_cast<VARIABLE_RECORD*>(b.variables.data +
                                            ListOf(b.variable_offsets)->Offsets()[slot]);
}

UINTN BuilderFormSetCount() { return CountOf(gFormTableBuilders.formset_offsets); }

FORMSET_GUID_ENTRY* BuilderFormSet(UINTN index) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  if (index >= BuilderFormSetCount()) return nullptr;
  return reinterpret_cast<FORMSET_GUID_ENTRY*>(b.formsets.data +
                                               ListOf(b.formset_offsets)->Offsets()[index]);
}

CONTROL_RECORD* BuilderControl(UINTN offset) {
  TABLE_BUFFER& controls = gFormTableBuilders.controls;
  if (offset + sizeof(CONTROL_RECORD) > controls.used) return nullptr;
  return reinterpret_cast<CONTROL_RECORD*>(controls.data + offset);
}

EFI_STATUS AddControlRecord(const CONTROL_RECORD* record, UINTN size, UINTN* offset) {
  TABLE_BUFFER& controls = gFormTableBuilders.controls;
  const UINTN freed = TakeFreedControl(size);
  if (freed != 0) {
    std::memcpy(controls.data + freed, record, size);
    *offset = freed;
    return EFI_SUCCESS;
  }
  const UINTN aligned =
      (controls.used + kControlRecordAlignment - 1) & ~(kControlRecordAlignment - 1);
  EFI_STATUS status =
      AppendTableBuffer(&controls, nullptr, aligned - controls.used, kControlTableStep);
  if (!EFI_ERROR(status)) status = AppendTableBuffer(&controls, record, size, kControlTableStep);
  if (!EFI_ERROR(status)) *offset = aligned;
  return status;
}

EFI_STATUS AddPageRecord(const PAGE_RECORD* page, UINTN size) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  const EFI_STATUS status =
      AppendTableBuffer(&b.pages, nullptr, AlignPage(b.pages.used) - b.pages.used, kPageDataStep);
  if (EFI_ERROR(status)) return status;
  return AppendRecord(&b.pages, &b.page_offsets, page, size, kPageDataStep);
}

EFI_STATUS AddVariableRecord(const VARIABLE_RECORD* record) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  if (BuilderVariableCount() >= kMaxVariableRecords) ShowEngineError(kTooManyVariables);
  const UINTN slot = BuilderVariableCount();
  const EFI_STATUS status =
      AppendRecord(&b.variables, &b.variable_offsets, record, sizeof(*record), kListDataStep);
  if (!EFI_ERROR(status)) b.last_variable_slot = slot;
  return status;
}

EFI_STATUS AddFormSetGuidEntry(const FORMSET_GUID_ENTRY* entry) {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  return AppendRecord(&b.formsets, &b.formset_offsets, entry, sizeof(*entry), kListDataStep);
}

EFI_STATUS AppendTableEntry(TABLE_BUFFER* page, uint32_t control_offset) {
  const EFI_STATUS status =
      AppendTableBuffer(page, &control_offset, sizeof(control_offset), kPageEntryStep);
  if (!EFI_ERROR(status)) ++reinterpret_cast<PAGE_RECORD*>(page->data)->control_count;
  return status;
}

void FreeMergedFormTables() {
  FreeAndNull(&gMerged.page_block);
  FreeAndNull(&gMerged.controls);
  FreeAndNull(&gMerged.variables);
  FreeAndNull(&gMerged.formsets);
  ++gFormTablesGeneration;
}

EFI_STATUS MergeFormTableBuilders() {
  FORM_TABLE_BUILDERS& b = gFormTableBuilders;
  const UINTN page_count = BuilderPageCount();
  if (page_count == 0) return EFI_NOT_READY;
  const UINTN list_size = AlignPage(OFFSET_LIST::SizeFor(static_cast<uint32_t>(page_count)));
  const UINTN others = AlignPage(list_size + b.page_zero.used);
  MERGED_TABLES merged = {};
  merged.page_block = static_cast<uint8_t*>(AllocZeroedBuffer(others + b.pages.used));
  merged.controls = static_cast<uint8_t*>(AllocZeroedBuffer(b.controls.used));
  merged.variables = MergeList(b.variables, b.variable_offsets);
  merged.formsets = MergeList(b.formsets, b.formset_offsets);
  if (merged.page_block == nullptr || merged.controls == nullptr || merged.variables == nullptr ||
      merged.formsets == nullptr) {
    FreePoolBuffer(merged.page_block);
    FreePoolBuffer(merged.controls);
    FreePoolBuffer(merged.variables);
    FreePoolBuffer(merged.formsets);
    return EFI_OUT_OF_RESOURCES;
  }
  auto* pages = reinterpret_cast<OFFSET_LIST*>(merged.page_block);
  pages->count = static_cast<uint32_t>(page_count);
  pages->Offsets()[0] = static_cast<uint32_t>(list_size);
  std::memcpy(merged.page_block + list_size, b.page_zero.data, b.page_zero.used);
  for (UINTN i = 1; i < page_count; ++i) {
    pages->Offsets()[i] = static_cast<uint32_t>(others + ListOf(b.page_offsets)->Offsets()[i]);
  }
  if (b.pages.used != 0) std::memcpy(merged.page_block + others, b.pages.data, b.pages.used);
  std::memcpy(merged.controls, b.controls.data, b.controls.used);

  FreeMergedFormTables();
  gMerged = merged;
  gSetupTables.page_base = merged.page_block;
  gSetupTables.page_list = pages;
  gSetupTables.control_area = merged.controls;
  gSetupTables.variable_list = reinterpret_cast<OFFSET_LIST*>(merged.variables);
  gSetupTables.formset_list = reinterpret_cast<OFFSET_LIST*>(merged.formsets);
  gSetupTables.first_formset = reinterpret_cast<FORMSET_GUID_ENTRY*>(
      merged.formsets + gSetupTables.formset_list->Offsets()[0]);
  ++gFormTablesGeneration;
  return EFI_SUCCESS;
}
