#include "post/flow/boot_flow.h"

#include "browser/lib/firmware_services.h"

uint32_t gBootFlow = kNormalBootFlow;
EFI_EVENT gPendingPostTimer = nullptr;

void ClosePendingPostEvent() {
  if (gPendingPostTimer == nullptr) return;
  gBootServices->set_timer(gPendingPostTimer, TimerCancel, 0);
  gBootServices->close_event(gPendingPostTimer);
  gPendingPostTimer = nullptr;
}
