// The text-mode screen image that the POST screen, the boxes and the popups draw into: one
// attribute byte and one character per cell. Nothing draws on the console directly: drawing goes
// into gScreenBuffer, marks the rows it covered dirty, and FlushScreenBuffer compares the dirty
// rows with gScreenShadow (what the console shows) and sends only the runs that changed.
#pragma once

#include <cstddef>

#include "uefi/base.h"

inline constexpr UINTN kMaxScreenColumns = 100;
inline constexpr UINTN kMaxScreenRows = 31;
inline constexpr UINTN kMaxScreenCells = kMaxScreenColumns * kMaxScreenRows;
inline constexpr UINTN kFallbackScreenColumns = 80;
inline constexpr UINTN kFallbackScreenRows = 24;

// The four letters in memory order.
inline constexpr uint32_t kActiveScreenSignature = 0x54434153;  // "SACT"
inline constexpr uint32_t kSavedScreenSignature = 0x56415353;   // "SSAV"

inline constexpr UINTN kNoDirtyRow = 0xFFFF;
inline constexpr uint8_t kDefaultTextAttribute = 0x07;  // light grey on black
inline constexpr uint8_t kKeepAttribute = 0;            // print without changing the cells' colours

// The cell of column c and row r is r * gTextColumns + c: the row stride is the current width.
struct SCREEN_BUFFER {
  uint32_t signature;
  uint8_t attributes[kMaxScreenCells];
  CHAR16 characters[kMaxScreenCells];
};
static_assert(offsetof(SCREEN_BUFFER, attributes) == 4);
static_assert(offsetof(SCREEN_BUFFER, characters) == 3104);
static_assert(sizeof(SCREEN_BUFFER) == 9304);

extern SCREEN_BUFFER* gScreenBuffer;
extern SCREEN_BUFFER* gScreenShadow;
// The text screen's size; POST fits it to the console.
extern UINTN gTextRows;
extern UINTN gTextColumns;
void SetTextGeometry(UINTN rows, UINTN columns);
extern UINTN gDirtyFirstRow;
extern UINTN gDirtyLastRow;

// Re-allocates both images (the shadow zeroed, so the first flush repaints every row) and
// clears the active one. EFI_OUT_OF_RESOURCES when either allocation fails.
EFI_STATUS InitScreenBuffers();
void FreeScreenBuffers();

// Signature, attribute 7 and blanks in every cell of the active image.
void ClearScreenBuffer();
// Clears the image and the console and marks every row; it does not flush.
void ClearTextScreen();

// A pool copy of the active image, signed "SSAV", or null. The caller hands it back to
// RestoreScreenBuffer, which repaints the whole screen from it and frees it.
SCREEN_BUFFER* SaveScreenBuffer();
void RestoreScreenBuffer(SCREEN_BUFFER* saved);

void MarkDirtyRows(UINTN first, UINTN last);
void FlushScreenBuffer();
// The slow path of the flush when no line buffer can be had: every cell of the rows, one by one.
void FlushRowsCellByCell(UINTN first, UINTN last);

// Chooses the console mode of the geometry (24 x 80 when the console has none).
EFI_STATUS SelectConsoleMode();
// Paints the graphics screen black when graphics output exists.
void ClearGraphicsScreen();

// The cell index of (column, row) in the current geometry.
inline UINTN CellIndex(UINTN column, UINTN row) { return row * gTextColumns + column; }
// The cells of the current geometry, never more than the image holds.
inline UINTN ScreenCells() {
  const UINTN cells = gTextRows * gTextColumns;
  return cells < kMaxScreenCells ? cells : kMaxScreenCells;
}
