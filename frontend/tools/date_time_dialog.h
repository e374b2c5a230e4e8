// The "System Date & Time setting" dialog that the clock opens: six number boxes (month, day,
// year; hour, minute, second) that follow the real-time clock until the person starts typing,
// "Save", which sets the clock to what the boxes show, and "Cancel", which leaves it alone.
#pragma once

#include "frontend/item_tree.h"
#include "frontend/window.h"
#include "uefi/base.h"

extern ITEM_NODE* gDateTimeDialogTree;

// The clock's callback: reads the clock and shows a newly built dialog that follows it.
EFI_STATUS OpenDateTimeDialog(ITEM_RECORD* record, INTN argument);
// The dialog's tree from its window table; null when out of memory.
ITEM_NODE* BuildDateTimeDialog();
// The dialog's once-a-second tick: while the dialog follows the clock, reads it and shows it.
EFI_STATUS RefreshDateTimeDialog(ITEM_RECORD* record, INTN argument);
// A box's callback: with an argument (typing began) the dialog stops following the clock;
// without one (a value was stored) the boxes show the record again.
EFI_STATUS DateTimeFieldCallback(ITEM_RECORD* record, INTN argument);
// "Save": sets the real-time clock to the record and returns to the window below. When the
// clock refuses the time the dialog stays open with the values as typed.
EFI_STATUS SaveDateTime(ITEM_RECORD* record, INTN argument);
// The dialog's window: its boxes' values, its tick and its boxes' texts.
IWindow* DateTimeWindow();
// Whether the dialog still follows the clock.
bool DateTimeDialogFollowsClock();
