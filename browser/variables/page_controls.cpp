#include "browser/variables/page_controls.h"

#include "browser/engine/ifr_opcode.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"

namespace {

constexpr UINTN kVisitedGrowth = 50;

uint32_t* gVisitedPages = nullptr;
UINTN gVisitedCount = 0;
UINTN gVisitedCapacity = 0;

bool HasLiveHandle(const PAGE_RECORD* page) {
  return page->hii_handle != kFormSetAbsent && page->hii_handle != kFormSetWithdrawn;
}

}  // namespace

EFI_STATUS GetPageControlCount(UINTN page, UINTN* count) {
  // The tables come from the setup data, then from the parsed form sets.
  if (gSetupTables.page_list == nullptr || gSetupTables.control_area == nullptr) {
    return EFI_NOT_READY;
  }
  PAGE_RECORD* record = nullptr;
  const EFI_STATUS status = GetPageRecord(page, &record);
  if (EFI_ERROR(status)) return status;
  if (!HasLiveHandle(record)) return EFI_NOT_FOUND;
  *count = record->control_count;
  return EFI_SUCCESS;
}

EFI_STATUS GetPageControl(UINTN page, UINTN n, CONTROL_RECORD** control) {
  UINTN count = 0;
  const EFI_STATUS status = GetPageControlCount(page, &count);
  if (EFI_ERROR(status)) return status;
  if (n >= count) return EFI_INVALID_PARAMETER;
  PAGE_RECORD* record = nullptr;
  GetPageRecord(page, &record);
  *control =
      reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area + record->ControlOffsets()[n]);
  return EFI_SUCCESS;
}

const uint8_t* QuestionOpcode(const CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  if (control->hii_handle == 0 || op == nullptr || !IsIfrQuestion(IfrOpCode(op))) return nullptr;
  return op;
}

bool IsPageVisited(UINTN page) {
  for (UINTN i = 0; i < gVisitedCount; ++i) {
    if (gVisitedPages[i] == page) return true;
  }
  return false;
}

EFI_STATUS MarkPageVisited(UINTN page) {
  if (IsPageVisited(page)) return EFI_SUCCESS;
  if (gVisitedCount == gVisitedCapacity) {
    void* grown = ReallocPool(gVisitedPages, gVisitedCapacity * sizeof(uint32_t),
                              (gVisitedCapacity + kVisitedGrowth) * sizeof(uint32_t));
    if (grown == nullptr) return EFI_OUT_OF_RESOURCES;
    gVisitedPages = static_cast<uint32_t*>(grown);
    gVisitedCapacity += kVisitedGrowth;
  }
  gVisitedPages[gVisitedCount++] = static_cast<uint32_t>(page);
  return EFI_SUCCESS;
}

void ClearVisitedPages() {
  FreeAndNull(&gVisitedPages);
  gVisitedCount = 0;
  gVisitedCapacity = 0;
}
