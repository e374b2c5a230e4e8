#include "frontend/front_end_pass_work.h"

#include "browser/engine/ifr_parse.h"
#include "browser/engine/package_notifications.h"
#include "browser/engine/registration_state.h"
#include "frontend/front_end_start.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/password_dialog.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_stack.h"

CFrontEndPassWork* CFrontEndPassWork::GetInstance() {
  static CFrontEndPassWork instance;
  return &instance;
}

void CFrontEndPassWork::RunQueuedPageSwitch() {
  // The first pass has put the QX page on screen: the Advanced mode left for later is built now,
  // before a page switch or the engine's queue can need it.
  BuildDeferredAdvancedMode();
  // Questions whose driver signalled their refresh group are read again first; one of the page
  // shown asks for the page again.
  ProcessPendingRefreshes();
  if (!TakePageRedrawRequest()) return;
  // A driver rebuilt the form on show: the page comes back with the engine's new controls.
  if (gCurrentPageNode != nullptr && gCurrentPageNode->record != nullptr) {
    GoToPageByNumber(gCurrentPageNode->record->page_number);
  }
}

void CFrontEndPassWork::ApplyEngineQueue() {
  // While a window over the pages is open (a dialog, an edit box, the tree map), a control it
  // shows must stay where it is: the queue waits until the pages are in front again.
  if (!PackageNotificationsPending() || ShownWindow() != gMainPagesRoot) return;
  ProcessPackageNotifications();
  // A form set parsed again moves controls to new tables; the page nodes and the favourites'
  // tree map with its list, which pointed at the old ones, are built again. Between passes no
  // widget of theirs is running.
  if (gQuickPicksRoot != nullptr) {
    BuildSetupTreeMap();
    BuildQuickPicksList();
  }
  RebuildAllPageNodes();
  ForgetPasswordControl();
}
