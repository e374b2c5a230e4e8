// A page of the text-mode setup: six frames laid out for the screen (two title lines, the
// controls, the help of the focused control, the key legend and the bottom line), built from one
// page record of the setup data.
#pragma once

#include "browser/text/frame_object.h"
#include "browser/text/text_page_layout.h"

struct PAGE_OBJECT {
  OBJECT_BASE object;
  uint16_t page_index;
  FRAME_OBJECT* frames[kPageFrameCount];  // owned, in the order of the frame layouts
};

extern const OBJECT_METHODS gPageObjectMethods;

EFI_STATUS PageCreate(OBJECT_BASE** object);
// Initialize builds the page of this index.
void SetPageIndex(PAGE_OBJECT* page, uint16_t page_index);
// The frame of `type`, or null.
FRAME_OBJECT* PageFrame(const PAGE_OBJECT* page, uint32_t type);
