#include "frontend/time_control.h"

#include "frontend/date_time_rules.h"

namespace {

constexpr uint32_t kTimeTextColour = 0xFF404040;
enum TimeField : int { kHour = 0, kMinute = 1, kSecond = 2 };

}  // namespace

CTimeControl::CTimeControl(CView* parent) : CDateTimeControl(parent, kTimeTextColour) {}

int32_t CTimeControl::StepField(int field, bool up) const {
  switch (field) {
    case kHour:
      return StepWrapped(working_[kHour], 0, kHoursPerDay - 1, up);
    case kMinute:
      return StepWrapped(working_[kMinute], 0, kMinutesPerHour - 1, up);
    default:
      return StepWrapped(working_[kSecond], 0, kSecondsPerMinute - 1, up);
  }
}

const char16_t* CTimeControl::FieldFormat(int field) const {
  return field == kSecond ? u"%02d" : u" %02d ";
}

void CTimeControl::ReadFields(const EFI_TIME& time) {
  working_[kHour] = time.hour;
  working_[kMinute] = time.minute;
  working_[kSecond] = time.second;
}

void CTimeControl::WriteFields(EFI_TIME* time) const {
  time->hour = static_cast<uint8_t>(working_[kHour]);
  time->minute = static_cast<uint8_t>(working_[kMinute]);
  time->second = static_cast<uint8_t>(working_[kSecond]);
}
