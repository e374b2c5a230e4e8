#include "browser/engine/cross_form_references.h"

#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data.h"

namespace {

constexpr size_t kRefWithQuestion = sizeof(EFI_IFR_REF2);
constexpr size_t kRefWithFormSet = sizeof(EFI_IFR_REF3);

const FORMSET_GUID_ENTRY* FormSetEntry(UINTN index) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || index >= list->count) return nullptr;
  return reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                     list->Offsets()[index]);
}

}  // namespace

EFI_STATUS FindPageByFormSet(const EFI_GUID& formset, uint16_t form_id, UINTN* page_index) {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  for (UINTN index = 0; pages != nullptr && index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page))) continue;
    if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn ||
        page->form_id != form_id) {
      continue;
    }
    const FORMSET_GUID_ENTRY* entry = FormSetEntry(page->formset_index);
    if (entry == nullptr || !(entry->guid == formset)) continue;
    *page_index = index;
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

void ResolveCrossFormReferences(PAGE_RECORD* page, CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (op == nullptr || IfrOpCode(op) != EFI_IFR_REF_OP) return;
  const size_t length = IfrLength(op);
  if (length < kRefWithQuestion) return;
  control->reference_question_id = IfrU16(op, offsetof(EFI_IFR_REF2, question_id));
  if (length < kRefWithFormSet) return;
  const EFI_GUID formset = IfrGuid(op, offsetof(EFI_IFR_REF3, form_set_id));
  // An all-zero form set keeps the target that the parse found.
  if (formset == EFI_GUID{}) return;
  const uint16_t form_id = IfrU16(op, offsetof(EFI_IFR_REF, form_id));
  UINTN target = 0;
  if (EFI_ERROR(FindPageByFormSet(formset, form_id, &target))) return;
  control->target_page_index = static_cast<uint16_t>(target);
  PAGE_RECORD* target_page = nullptr;
  if (!EFI_ERROR(GetPageRecord(target, &target_page)) && target != page->page_id) {
    target_page->parent_page = page->page_id;
  }
}
