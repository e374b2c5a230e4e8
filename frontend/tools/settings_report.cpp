/*
 * Walks the page list and turns each reportable control into a line of text in gReportLines.
 * IsReportedPage drops whole pages first, by record, form set and form id; then each control must
 * be of a reported kind and have a current value that can be put as text.
 */
#include "frontend/tools/settings_report.h"

#include <algorithm>

#include "browser/engine/setup_data.h"
#include "browser/engine/setup_data_records.h"
#include "browser/variables/page_controls.h"
#include "frontend/change_list.h"
#include "frontend/tools/oc_profile_files.h"
#include "uefi/board_contract.h"

std::vector<std::u16string> gReportLines;

namespace {

// Forms whose controls are tools' state, not settings.
constexpr uint16_t kUnreportedForms[] = {10075, 10005, 10074, 10039, 10025, 10022, 10023,
                                         10024, 10251, 10267, 10026, 10027, 10477};

const FORMSET_GUID_ENTRY* FormSetOf(const PAGE_RECORD& page) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || page.formset_index >= list->count) return nullptr;
  // The list's offsets count bytes from the start of the list itself, hence the cast to a byte
  // pointer before adding.
  return reinterpret_cast<const FORMSET_GUID_ENTRY*>(reinterpret_cast<const uint8_t*>(list) +
                                                     list->Offsets()[page.formset_index]);
}

bool IsReportedPage(const PAGE_RECORD& page) {
  if (page.hii_handle == 0 || page.form_id == 0 || (page.flags & kPageDynamic) != 0) return false;
  const FORMSET_GUID_ENTRY* formset = FormSetOf(page);
  // The board's own form set is the only one whose settings a profile concerns.
  if (formset == nullptr || !(formset->guid == kSetupFormSetGuid)) return false;
  return std::find(std::begin(kUnreportedForms), std::end(kUnreportedForms), page.form_id) ==
         std::end(kUnreportedForms);
}

}  // namespace

EFI_STATUS BuildSettingsReport() {
  const OFFSET_LIST* pages = gSetupTables.page_list;
  if (pages == nullptr) return EFI_NOT_READY;
  for (UINTN page_index = 0; page_index < pages->count; ++page_index) {
    PAGE_RECORD* page = nullptr;
    UINTN count = 0;
    // The order matters: the page record is read only after GetPageRecord has succeeded. A page
    // that fails any test is skipped without ending the report.
    if (EFI_ERROR(GetPageRecord(page_index, &page)) || !IsReportedPage(*page) ||
        EFI_ERROR(GetPageControlCount(page_index, &count))) {
      continue;
    }
    for (UINTN n = 0; n < count; ++n) {
      CONTROL_RECORD* control = nullptr;
      std::u16string value;
      if (EFI_ERROR(GetPageControl(page_index, n, &control)) || !IsReportedValueControl(*control) ||
          !CurrentValueText(*control, &value)) {
        continue;
      }
      // Lines are appended and nothing is cleared here, so a caller that has not emptied the
      // vector gets the new lines after the old ones.
      gReportLines.push_back(ReportLine(ControlPromptText(*control), value));
    }
  }
  return EFI_SUCCESS;
}
