#include "browser/engine/refresh_events.h"

#include "browser/engine/ifr_parse.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"

REFRESH_EVENT_ENTRY* gRefreshEvents = nullptr;
UINTN gRefreshEventCount = 0;

void CloseRefreshEvents() {
  // A pending refresh points at a copy freed here.
  DropPendingRefreshes();
  if (gRefreshEvents == nullptr) return;
  for (UINTN i = 0; i < gRefreshEventCount; ++i) {
    REFRESH_EVENT_ENTRY& entry = gRefreshEvents[i];
    if (entry.event != nullptr && !EFI_ERROR(gBootServices->close_event(entry.event))) {
      entry.event = nullptr;
    }
    FreeAndNull(&entry.control);
  }
  FreeAndNull(&gRefreshEvents);
  gRefreshEventCount = 0;
}
