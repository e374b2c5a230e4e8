/*
 * Brings the screen up to date without a modal pass: pending node changes go in first, so the
 * flush, render and paint that follow show them.
 */
#include "frontend/tools/screen_redraw.h"

#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/deferred_update_list.h"
#include "gui/framework/loop_phase_handler.h"

void RedrawScreenOnly() {
  if (ShownWindow() != nullptr) ApplyNodeUpdates(ShownWindow());
  CDeferredUpdateList::GetInstance()->Flush();
  CApplication* application = CApplication::GetInstance();
  application->BroadcastLoopPhase(kLoopPhaseRender);
  application->BroadcastLoopPhase(kLoopPhasePaint);
}
