// The front end's side of the engine's hand-offs while the graphical setup is not part of the
// driver: there is no setup to show, so setup returns at once with nothing shown, no dialog
// asks anything and there are no page nodes to build, find or rebind.
#include "browser/engine/front_end_services.h"
#include "browser/engine/submenu_action_services.h"

void ConfirmResetWithoutSaving() {}
void ConfirmSaveAndExit() {}
void ConfirmExitWithoutSaving() {}
void ExitCurrentForm(UINTN) {}
void BuildSetupPages(UINTN, UINTN) {}
void GoToPage(UINTN) {}
void RebindPageNodes(const OFFSET_LIST*) {}
ITEM_NODE* FindPageNode(UINTN) { return nullptr; }
bool GetPageNodeForm(const ITEM_NODE*, uint64_t*, uint16_t*) { return false; }

namespace {

void SaveAndExit(const EXIT_ACTION_ROW*) { ConfirmSaveAndExit(); }
void ExitWithoutSaving(const EXIT_ACTION_ROW*) { ConfirmExitWithoutSaving(); }
void ResetWithoutSaving(const EXIT_ACTION_ROW*) { ConfirmResetWithoutSaving(); }

enum EXIT_ACTION_CODE : uint64_t {
  kExitSaveAndExit = 1,
  kExitWithoutSaving = 2,
  kExitResetWithoutSaving = 10,
};

}  // namespace

// The exit actions that exist without the graphical setup's dialogs.
const EXIT_ACTION_TABLE gExitActionTable = {
    {kExitSaveAndExit, SaveAndExit},
    {kExitWithoutSaving, ExitWithoutSaving},
    {kExitResetWithoutSaving, ResetWithoutSaving},
    {kExitActionTableEnd, nullptr},
};
