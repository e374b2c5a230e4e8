// The engine's action codes. Keys and pointer buttons are turned into these before any screen,
// box or widget sees them, so every view reacts to actions, not to raw keys.
#pragma once

#include <cstdint>

enum BROWSER_ACTION : uint32_t {
  kActionNone = 0,
  kActionLeft = 1,
  kActionRight = 2,
  kActionUp = 3,
  kActionDown = 4,
  kActionPageUp = 5,
  kActionPageDown = 6,
  kActionNext = 7,      // Tab
  kActionPrevious = 8,  // Shift+Tab
  kActionSelect = 9,    // Enter
  kActionPlus = 0x0A,
  kActionMinus = 0x0B,
  kActionBackspace = 0x0C,
  kActionEscape = 0x0D,
  kActionLetter = 0x0E,
  kActionDigit = 0x0F,
  kActionKeyK = 0x10,
  kActionKeyM = 0x11,
  kActionHome = 0x12,
  kActionEnd = 0x13,
  kActionPointerButton1 = 20,
  kActionPointerButton2 = 21,
  kActionPointerButton3 = 22,
  kActionSpace = 0x18,
};
