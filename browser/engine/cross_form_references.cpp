#include "browser/engine/cross_form_references.h"

#include <cstring>

#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/owner_device_path.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "uefi/hii_value.h"

namespace {

constexpr size_t kRefByValue = sizeof(EFI_IFR_REF5);
constexpr size_t kRefWithQuestion = sizeof(EFI_IFR_REF2);
constexpr size_t kRefWithFormSet = sizeof(EFI_IFR_REF3);
constexpr size_t kRefWithDevicePath = sizeof(EFI_IFR_REF4);

const FORMSET_GUID_ENTRY* FormSetEntry(UINTN index) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || index >= list->count) return nullptr;
  return reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                     list->Offsets()[index]);
}

bool IsLive(const PAGE_RECORD& page) {
  return page.hii_handle != kFormSetAbsent && page.hii_handle != kFormSetWithdrawn;
}

bool SameText(const CHAR16* first, const CHAR16* second) {
  const UINTN length = WideLength(first);
  return length == WideLength(second) && CompareStringN(first, second, length) == 0;
}

// The first live page that `accept` takes whose owner's device path, as text, is the text of
// the control's string `token`.
template <typename Accept>
bool FindPageOfOwner(const CONTROL_RECORD& control, EFI_STRING_ID token, Accept accept,
                     UINTN* page_index) {
  const PoolPtr<CHAR16> wanted(
      GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(control.hii_handle), token, nullptr));
  if (wanted == nullptr || wanted.get()[0] == u'\0') return false;
  const OFFSET_LIST* pages = gSetupTables.page_list;
  uint64_t mismatched = kFormSetAbsent;  // pages of one owner share a handle: ask it once
  for (UINTN index = 0; pages != nullptr && index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(index, &page)) || !IsLive(*page) ||
        page->hii_handle == mismatched || !accept(index, *page)) {
      continue;
    }
    const PoolPtr<CHAR16> owner(
        GetOwnerDevicePathText(reinterpret_cast<EFI_HII_HANDLE>(page->hii_handle)));
    if (owner == nullptr || !SameText(owner.get(), wanted.get())) {
      mismatched = page->hii_handle;
      continue;
    }
    *page_index = index;
    return true;
  }
  return false;
}

bool HoldsQuestion(UINTN page_index, EFI_QUESTION_ID question) {
  UINTN position = 0;
  return !EFI_ERROR(FindControlOnPage(page_index, question, &position));
}

// The page of the control's own form set with that form id.
bool FindOwnForm(const CONTROL_RECORD& control, uint16_t form_id, UINTN* page_index) {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  for (UINTN index = 0; pages != nullptr && index < pages->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (!EFI_ERROR(GetPageRecord(index, &page)) && page->hii_handle == control.hii_handle &&
        page->form_id == form_id) {
      *page_index = index;
      return true;
    }
  }
  return false;
}

// A reference whose target is its question's value: an EFI_HII_REF, read from the standard
// default. Unresolved, it leads to its own page.
void ResolveByValue(CONTROL_RECORD* control) {
  control->target_page_index = control->page_index;
  control->reference_question_id = control->prompt_token;
  if (control->default_width != sizeof(EFI_HII_REF)) return;
  EFI_HII_REF ref = {};
  std::memcpy(&ref, control->DefaultArea() + control->default_width, sizeof(ref));
  UINTN target = 0;
  bool found = false;
  if (ref.device_path != 0) {
    found = FindPageOfOwner(
        *control, ref.device_path,
        [&](UINTN index, const PAGE_RECORD&) { return HoldsQuestion(index, ref.question_id); },
        &target);
  } else if (!(ref.form_set_guid == EFI_GUID{})) {
    found = !EFI_ERROR(FindPageByFormSet(ref.form_set_guid, ref.form_id, &target)) &&
            HoldsQuestion(target, ref.question_id);
  }
  if (!found) return;
  control->target_page_index = static_cast<uint16_t>(target);
  control->reference_question_id = ref.question_id;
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
  if (length == kRefByValue) {
    ResolveByValue(control);
    return;
  }
  if (length < kRefWithQuestion) return;
  control->reference_question_id = IfrU16(op, offsetof(EFI_IFR_REF2, question_id));
  if (length < kRefWithFormSet) return;
  const EFI_GUID formset = IfrGuid(op, offsetof(EFI_IFR_REF3, form_set_id));
  // An all-zero form set keeps the target that the parse found.
  if (formset == EFI_GUID{}) return;
  const uint16_t form_id = IfrU16(op, offsetof(EFI_IFR_REF, form_id));
  UINTN target = 0;
  if (!EFI_ERROR(FindPageByFormSet(formset, form_id, &target))) {
    control->target_page_index = static_cast<uint16_t>(target);
    PAGE_RECORD* target_page = nullptr;
    if (!EFI_ERROR(GetPageRecord(target, &target_page)) && target != page->page_id) {
      target_page->parent_page = page->page_id;
    }
    return;
  }
  const EFI_STRING_ID device_path = IfrU16(op, offsetof(EFI_IFR_REF4, device_path));
  if (length >= kRefWithDevicePath && device_path != 0) {
    const bool found = FindPageOfOwner(
        *control, device_path,
        [&](UINTN, const PAGE_RECORD& candidate) { return candidate.form_id == form_id; }, &target);
    control->target_page_index = static_cast<uint16_t>(found ? target : control->page_index);
    return;
  }
  if (FindOwnForm(*control, form_id, &target)) {
    control->target_page_index = static_cast<uint16_t>(target);
  }
}
