// How a container that lines its items up in one row or column reads a key: back (Left, Up),
// forward (Right, Down), to the first item (Home) or to the last (End).
#pragma once

#include <cstdint>

#include "browser/engine/browser_action.h"

enum class LINE_STEP { kNone, kBack, kForward, kFirst, kLast };

LINE_STEP LineStepOf(uint32_t action);

// A line's answer to a key: back and forward move the focus by one (`move_focus(forward)`), first
// and last take it to an end (`focus_end(last)`); false for any other key.
template <typename MoveFocus, typename FocusEnd>
bool StepLineFocus(uint32_t action, MoveFocus move_focus, FocusEnd focus_end) {
  switch (LineStepOf(action)) {
    case LINE_STEP::kBack:
      return move_focus(false);
    case LINE_STEP::kForward:
      return move_focus(true);
    case LINE_STEP::kFirst:
      return focus_end(false);
    case LINE_STEP::kLast:
      return focus_end(true);
    case LINE_STEP::kNone:
      return false;
  }
  return false;
}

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
