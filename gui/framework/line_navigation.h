// How a container that lines its items up in one row or column reads a key: back (Left, Up),
// forward (Right, Down), to the first item (Home) or to the last (End).
#pragma once

#include <cstdint>

#include "browser/engine/browser_action.h"

enum class LINE_STEP { kNone, kBack, kForward, kFirst, kLast };

inline LINE_STEP LineStepOf(uint32_t action) {
  switch (action) {
    case kActionLeft:
    case kActionUp:
      return LINE_STEP::kBack;
    case kActionRight:
    case kActionDown:
      return LINE_STEP::kForward;
    case kActionHome:
      return LINE_STEP::kFirst;
    case kActionEnd:
      return LINE_STEP::kLast;
    default:
      return LINE_STEP::kNone;
  }
}
