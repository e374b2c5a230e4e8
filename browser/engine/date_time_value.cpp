#include "browser/engine/date_time_value.h"

#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/lib/firmware_services.h"
#include "browser/variables/setup_value.h"
#include "uefi/hii_value.h"

namespace {

constexpr uint8_t kLastMonth = 12;
constexpr uint8_t kLastDay = 31;
constexpr uint8_t kLastHour = 23;
constexpr uint8_t kLastMinute = 59;
constexpr uint8_t kFirstMonth = 1;
constexpr uint8_t kFirstDay = 1;
constexpr bool kEnableWakeup = true;

uint8_t StorageKind(const uint8_t* op) {
  return op == nullptr
             ? QF_DATE_STORAGE_TIME
             : static_cast<uint8_t>(IfrU8(op, kIfrQuestionBodyOffset) & EFI_QF_DATE_STORAGE);
}

// A field above `last` takes the stored one when that is valid, else `first`.
uint8_t Checked(uint8_t value, uint8_t stored, uint8_t last, uint8_t first) {
  if (value <= last) return value;
  return stored <= last ? stored : first;
}

}  // namespace

EFI_STATUS GetDateTimeValue(const CONTROL_RECORD* control, EFI_TIME* time) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  switch (StorageKind(op)) {
    case QF_DATE_STORAGE_TIME:
      return gRuntimeServices->get_time(time, nullptr);
    case QF_DATE_STORAGE_WAKEUP: {
      BOOLEAN enabled = 0;
      BOOLEAN pending = 0;
      return gRuntimeServices->get_wakeup_time(&enabled, &pending, time);
    }
    case QF_DATE_STORAGE_NORMAL:
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const UINTN offset = GetVariableOffset(control);
  if (IfrOpCode(op) == EFI_IFR_DATE_OP) {
    EFI_HII_DATE date = {};
    const EFI_STATUS status =
        GetSetupValue(control->variable_slot, offset, sizeof(date), &date, false);
    time->year = date.year;
    time->month = date.month;
    time->day = date.day;
    return status;
  }
  EFI_HII_TIME clock = {};
  const EFI_STATUS status =
      GetSetupValue(control->variable_slot, offset, sizeof(clock), &clock, false);
  time->hour = clock.hour;
  time->minute = clock.minute;
  time->second = clock.second;
  return status;
}

EFI_STATUS SetDateTimeValue(const CONTROL_RECORD* control, const EFI_TIME& time) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  switch (StorageKind(op)) {
    case QF_DATE_STORAGE_TIME:
      return gRuntimeServices->set_time(&time);
    case QF_DATE_STORAGE_WAKEUP:
      return gRuntimeServices->set_wakeup_time(kEnableWakeup, &time);
    case QF_DATE_STORAGE_NORMAL:
      break;
    default:
      return EFI_UNSUPPORTED;
  }
  const UINTN offset = GetVariableOffset(control);
  if (IfrOpCode(op) == EFI_IFR_DATE_OP) {
    EFI_HII_DATE stored = {};
    GetSetupValue(control->variable_slot, offset, sizeof(stored), &stored, false);
    const EFI_HII_DATE date = {time.year,
                               Checked(time.month, stored.month, kLastMonth, kFirstMonth),
                               Checked(time.day, stored.day, kLastDay, kFirstDay)};
    return SetSetupValue(control->variable_slot, offset, sizeof(date), &date);
  }
  EFI_HII_TIME stored = {};
  GetSetupValue(control->variable_slot, offset, sizeof(stored), &stored, false);
  const EFI_HII_TIME clock = {Checked(time.hour, stored.hour, kLastHour, 0),
                              Checked(time.minute, stored.minute, kLastMinute, 0),
                              Checked(time.second, stored.second, kLastMinute, 0)};
  return SetSetupValue(control->variable_slot, offset, sizeof(clock), &clock);
}
