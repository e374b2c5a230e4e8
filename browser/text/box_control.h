// The box classes of the text screens. BOX_CONTROL is the base of every centred box: a filled
// rectangle with a shadow, a frame, a title on its top border or in a box of its own above, and
// a legend under it. Its derived classes are the popup edit box, the message box and the popup
// list.
#pragma once

#include "browser/text/text_object.h"

struct SCREEN_BUFFER;

struct BOX_CONTROL {
  CONTROL_BASE control;
  CHAR16* title;  // owned
  uint8_t initialised;
  uint8_t frame;
  uint16_t boxed_title;  // title and legend in boxes of their own; a popup list's menu flag
  CHAR16* legend;        // owned; lines end at LF
};

extern const CONTROL_METHODS gBoxControlMethods;

EFI_STATUS BoxCreate(OBJECT_BASE** object);
EFI_STATUS BoxDestroy(OBJECT_BASE* object, bool free);
EFI_STATUS BoxInitialize(OBJECT_BASE* object, const CONTROL_RECORD* record);
EFI_STATUS BoxDraw(OBJECT_BASE* object);

// Prints `text` on the box's top border (or on `row`), centred on the screen.
void PrintBoxTitle(BOX_CONTROL* box, const CHAR16* text, UINTN row);
// The text cut to `cells` with "..." when it is wider than `limit` cells; a new pool string.
CHAR16* ClipWithEllipsis(const CHAR16* text, UINTN limit, UINTN cells);
// The cells of the widest line of `text` (lines end at LF or CR LF) and the number of lines.
UINTN WidestLine(const CHAR16* text, UINTN* lines);
