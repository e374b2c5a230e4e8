// The progress window: a title, a text, a progress line and a bar, shown over the screen while a
// long operation runs. Each update runs one pass of the modal loop, so the screen, the input and
// the timers keep going. While the front end runs it is the POST manager's progress box.
#pragma once

#include <cstdint>

#include "frontend/front_end_state.h"
#include "frontend/item_tree.h"
#include "uefi/post_manager.h"

enum ProgressAction : UINTN {
  kProgressOpen = 1,
  kProgressUpdate = 2,
  kProgressClose = 3,
};

void BuildProgressWindow();
// Open, update or close the window; other actions do nothing. An update without `key` is
// EFI_UNSUPPORTED.
EFI_STATUS ShowProgressWindow(UINTN action, const CHAR16* title, const CHAR16* text,
                              const CHAR16* reserved, UINTN percent, void** box, POST_BOX_KEY* key);
// The POST manager's progress box: one modal pass per call. EFI_NOT_READY without a console.
EFI_STATUS EFIAPI UpdateProgress(UINTN action, const CHAR16* title, const CHAR16* text,
                                 const CHAR16* reserved, UINTN percent, void** box,
                                 POST_BOX_KEY* key);
// The POST progress bar has no place in the front end.
EFI_STATUS EFIAPI IgnoreStartPostProgressBar(UINTN x, UINTN y, UINTN width, UINTN height,
                                             UINTN steps);
EFI_STATUS EFIAPI IgnoreStepPostProgressBar();
// The percentage that the bar shows now.
uint32_t ProgressPercent();
