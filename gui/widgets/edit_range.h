// The limits an edit box checks its text against, as the front end builds them from a question:
// for integers the minimum, maximum and step in the value type's width (unsigned types keep their
// bit pattern) and the integer text mode; for strings and passwords the least and greatest length.
#pragma once

#include <cstdint>
#include <optional>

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

// The characters a text of the value type needs under `range`: the least an integer must have
// and the capacity of the edit buffers. For integers the capacity holds either end of the range
// (at least one character), and a negative minimum, which cannot be typed, asks for no least
// length; strings and passwords take their length limits; other types hold nothing. None for an
// integer text mode that is not edited.
struct EDIT_LIMITS {
  uint16_t least;
  uint16_t capacity;
};
std::optional<EDIT_LIMITS> EditLimitsFor(const CEditRange& range, uint32_t type);
