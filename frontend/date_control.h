// A setup page's date question: day, month and year, the year wrapping from 2100 to 1990.
#pragma once

#include "frontend/date_time_control.h"

class CDateControl final : public CDateTimeControl {
 public:
  explicit CDateControl(CView* parent);

 private:
  ~CDateControl() override = default;
  int32_t StepField(int field, bool up) const override;
  const char16_t* FieldFormat(int field) const override;
  void ReadFields(const EFI_TIME& time) override;
  void WriteFields(EFI_TIME* time) const override;
};
