#include "frontend/date_control.h"

#include "frontend/date_time_rules.h"

namespace {

constexpr uint32_t kDateTextColour = 0xFFFFFFFF;
enum DateField : int { kDay = 0, kMonth = 1, kYear = 2 };

}  // namespace

CDateControl::CDateControl(CView* parent) : CDateTimeControl(parent, kDateTextColour) {}

int32_t CDateControl::StepField(int field, bool up) const {
  switch (field) {
    case kDay:
      return StepDay(working_[kDay], working_[kMonth], working_[kYear], up);
    case kMonth:
      return StepWrapped(working_[kMonth], 1, kMonthsPerYear, up);
    default:
      return StepWrapped(working_[kYear], kEditorFirstYear, kEditorLastYear, up);
  }
}

const char16_t* CDateControl::FieldFormat(int field) const {
  return field == kYear ? u"%04d" : u" %02d ";
}

void CDateControl::ReadFields(const EFI_TIME& time) {
  working_[kDay] = time.day;
  working_[kMonth] = time.month;
  working_[kYear] = time.year;
}

// The editor does not check the day: 31 February is handed on as it stands.
void CDateControl::WriteFields(EFI_TIME* time) const {
  time->day = static_cast<uint8_t>(working_[kDay]);
  time->month = static_cast<uint8_t>(working_[kMonth]);
  time->year = static_cast<uint16_t>(working_[kYear]);
}
