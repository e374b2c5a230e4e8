// The events that re-read a control's value at its refresh interval or on its event group, each
// with a private copy of the header of the control it refreshes.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/base.h"

struct REFRESH_EVENT_ENTRY {
  EFI_EVENT event;
  CONTROL_RECORD* control;  // pool copy of the control's 64-byte header
};

extern REFRESH_EVENT_ENTRY* gRefreshEvents;
extern UINTN gRefreshEventCount;

// Closes every event (an entry whose close succeeded is cleared), frees the copies and the table.
void CloseRefreshEvents();
