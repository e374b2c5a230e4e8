#include "frontend/front_end_pass_work.h"

#include "browser/engine/package_notifications.h"
#include "browser/engine/registration_state.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"

CFrontEndPassWork* CFrontEndPassWork::GetInstance() {
  static CFrontEndPassWork instance;
  return &instance;
}

void CFrontEndPassWork::RunQueuedPageSwitch() {
  if (!gPageRedrawRequested) return;
  gPageRedrawRequested = false;
  // A driver rebuilt the form on show: the page comes back with the engine's new controls.
  if (gCurrentPageNode != nullptr && gCurrentPageNode->record != nullptr) {
    GoToPageByNumber(gCurrentPageNode->record->page_number);
  }
}

void CFrontEndPassWork::ApplyEngineQueue() {
  if (!PackageNotificationsPending()) return;
  ProcessPackageNotifications();
}
