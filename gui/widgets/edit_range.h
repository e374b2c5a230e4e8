// The limits an edit box checks its text against, as the front end builds them from a question:
// for integers the minimum, maximum and step in the value type's width (unsigned types keep their
// bit pattern) and the integer text mode; for strings and passwords the least and greatest length.
#pragma once

#include <cstdint>

#include "gui/framework/widget.h"

class CEditRange final : public CControlData {
 public:
  CEditRange(int64_t minimum, int64_t maximum, int64_t step, uint32_t mode)
      : minimum(minimum), maximum(maximum), step(step), mode(mode) {}

  int64_t minimum;
  int64_t maximum;
  int64_t step;
  uint32_t mode;
};
