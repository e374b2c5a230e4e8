// The printing primitives of the text screens. They write gScreenBuffer only and never beyond
// the screen's last cell; the caller marks the rows it drew and flushes.
#pragma once

#include "uefi/base.h"

enum TEXT_ALIGNMENT : uint8_t {
  TEXT_ALIGN_CENTRE = 0,
  TEXT_ALIGN_LEFT = 1,
  TEXT_ALIGN_RIGHT = 2,
};

inline constexpr uint8_t kHighlightAttribute = 0x0F;  // white on black
inline constexpr uint8_t kShadowAttribute = 0x00;

// Prints `text` from (column, row), interpreting colour escapes against `attribute`; attribute
// 0 keeps the cells' colours. Text that runs past the right edge continues on the next row.
void PrintAt(UINTN column, UINTN row, const CHAR16* text, uint8_t attribute);
// Prints `text` on `row` between the columns `left` and `right`.
void PrintAligned(UINTN left, UINTN right, UINTN row, TEXT_ALIGNMENT alignment, const CHAR16* text,
                  uint8_t attribute);
// Wraps `text` at `width` and prints at most `max_lines` of its lines from (column, row).
void PrintLinesAt(UINTN column, UINTN row, UINTN width, UINTN max_lines, const CHAR16* text,
                  uint8_t attribute);
void PutCharAt(CHAR16 character, UINTN cell);

// Blanks a rectangle in `attribute`. The last row and the last column are never covered.
void FillArea(UINTN column, UINTN row, UINTN width, UINTN height, uint8_t attribute);
// A single-line frame that keeps the cells' attributes; nothing when narrower than 2 or empty.
void DrawBox(UINTN column, UINTN row, UINTN width, UINTN height);
void DrawFilledBox(UINTN column, UINTN row, UINTN width, UINTN height, uint8_t attribute,
                   bool frame, bool shadow);
