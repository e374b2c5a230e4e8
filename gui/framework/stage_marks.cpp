#include "gui/framework/stage_marks.h"

#include "browser/lib/firmware_services.h"

namespace {

// Looked up once: the board installs the protocol before the product runs, or never.
STAGE_MARKS_PROTOCOL* StageMarks() {
  static bool looked = false;
  static STAGE_MARKS_PROTOCOL* marks = nullptr;
  if (!looked && gBootServices != nullptr) {
    looked = true;
    void* interface = nullptr;
    if (!EFI_ERROR(gBootServices->locate_protocol(&kStageMarksProtocolGuid, nullptr, &interface))) {
      marks = static_cast<STAGE_MARKS_PROTOCOL*>(interface);
    }
  }
  return marks;
}

}  // namespace

void MarkStage(STAGE_MARK stage, uint32_t value) {
  if (STAGE_MARKS_PROTOCOL* marks = StageMarks()) marks->mark(marks, stage, value);
}
