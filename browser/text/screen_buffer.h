// The text-mode screen image that the POST screen, the boxes and the popups draw into: one
// attribute byte and one character per cell. The active image and a copy of what the console
// shows are compared when the image is flushed.
#pragma once

#include "uefi/base.h"

inline constexpr UINTN kMaxScreenColumns = 100;
inline constexpr UINTN kMaxScreenRows = 31;
inline constexpr UINTN kMaxScreenCells = kMaxScreenColumns * kMaxScreenRows;
inline constexpr uint32_t kScreenBufferSignature = 0x4E524353;  // "SCRN"

struct SCREEN_BUFFER {
  uint32_t signature;
  uint8_t attributes[kMaxScreenCells];
  CHAR16 characters[kMaxScreenCells];
};

extern SCREEN_BUFFER* gScreenBuffer;
extern SCREEN_BUFFER* gShownScreenBuffer;

// Allocates and clears both images. EFI_OUT_OF_RESOURCES leaves neither.
EFI_STATUS InitScreenBuffers();
void FreeScreenBuffers();
