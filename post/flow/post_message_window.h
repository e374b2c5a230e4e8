// The window of the text POST screen in which POST messages scroll, below the small POST image:
// where it lies, how a message is written, wrapped and scrolled into it, and how it survives a
// narrower screen.
#pragma once

#include "uefi/base.h"

struct POST_MESSAGE_WINDOW {
  UINTN top_row;
  UINTN bottom_row;   // the last row the window may use, inclusive
  UINTN right_limit;  // columns that a new-line message may use
  UINTN cursor_row;
  UINTN cursor_column;
  bool placed;
};

inline constexpr UINTN kPostMessageRows = 24;
inline constexpr UINTN kPostMessageColumns = 80;

extern POST_MESSAGE_WINDOW gPostMessageWindow;
extern uint8_t gPostTextAttribute;

// Writes `text` from the start of a new line, or in place after the last text. Always succeeds.
EFI_STATUS WritePostMessage(const CHAR16* text, bool new_line);
void ScrollPostMessageWindow();
void PlacePostMessageWindow(UINTN first_row);
void ShrinkPostMessageColumns(UINTN new_columns);
// The window's limits, each kept within the screen.
void SetPostMessageLimits(UINTN rows, UINTN columns);
