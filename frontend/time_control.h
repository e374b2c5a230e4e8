// A setup page's time question: hour, minute and second, each wrapping at its range.
#pragma once

#include "frontend/date_time_control.h"

class CTimeControl final : public CDateTimeControl {
 public:
  explicit CTimeControl(CView* parent);

 private:
  ~CTimeControl() override = default;
  int32_t StepField(int field, bool up) const override;
  const char16_t* FieldFormat(int field) const override;
  void ReadFields(const EFI_TIME& time) override;
  void WriteFields(EFI_TIME* time) const override;
};
