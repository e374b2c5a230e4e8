#include "frontend/exit_actions.h"

#include "frontend/boot_priority_order.h"
#include "frontend/confirm_dialog.h"
#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/save_summary.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/fan_window.h"
#include "frontend/tools/flash_utility.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_stack.h"

namespace {

enum ExitActionCode : uint8_t {
  kCodeSaveAndExit = 1,
  kCodeExitWithoutSaving = 2,
  kCodeSaveValues = 3,
  kCodeLoadPrevious = 4,
  kCodeLoadDefaults = 5,
  kCodeSaveUserDefaults = 6,
  kCodeRestoreUserDefaults = 7,
  kCodeSaveAndReset = 9,
  kCodeResetWithoutSaving = 10,
  // The flash utility's only way in from the pages: the Tool tab's row.
  kCodeFlashUtility = 39,
};

// The QX page counts as a main page for the hot keys.
bool OnMainPages() { return gMainPagesRoot != nullptr && ShownWindow() == gMainPagesRoot; }

// F5 and F10 act on the QX page too; F1, F2 and ESC only on the Advanced mode's pages.
bool OnMainPagesOrQxPage() {
  return OnMainPages() || (gQxPageRoot != nullptr && ShownWindow() == gQxPageRoot);
}

// A row runs its opener; the table it is handed is not needed.
template <void (*Open)()>
void Run(const EXIT_ACTION_ROW*) {
  Open();
}

}  // namespace

const EXIT_ACTION_TABLE gExitActionTable = {
    {kCodeSaveAndExit, Run<ConfirmSaveAndExit>},
    {kCodeExitWithoutSaving, Run<ConfirmExitWithoutSaving>},
    {kCodeSaveAndReset, Run<ShowSaveSummary>},
    {kCodeResetWithoutSaving, Run<ConfirmResetWithoutSaving>},
    {kCodeSaveValues, Run<ConfirmSaveValues>},
    {kCodeLoadPrevious, Run<ConfirmLoadPreviousValues>},
    {kCodeLoadDefaults, Run<ConfirmLoadOptimizedDefaults>},
    {kCodeSaveUserDefaults, Run<ConfirmSaveUserDefaults>},
    {kCodeRestoreUserDefaults, Run<ConfirmRestoreUserDefaults>},
    {kCodeFlashUtility, Run<OpenFlashUtility>},
    {kExitActionTableEnd, nullptr},
};

const EXIT_ACTION_ROW* FindExitAction(uint64_t code) {
  const auto low_byte = static_cast<uint8_t>(code);
  for (const EXIT_ACTION_ROW* row = gExitActionTable;
       static_cast<uint8_t>(row->code) != kExitActionTableEnd; ++row) {
    if (static_cast<uint8_t>(row->code) == low_byte) return row;
  }
  return nullptr;
}

void ConfirmSaveAndExit() { AskConfirm(exit_questions::kSaveAndExit, kActionSaveAndExit); }
void ConfirmExitWithoutSaving() {
  AskConfirm(exit_questions::kExitWithoutSaving, kActionExitWithoutSaving);
}
void ConfirmResetWithoutSaving() {
  AskConfirm(exit_questions::kResetWithoutSaving, kActionResetWithoutSaving);
}
void ConfirmSaveValues() { AskConfirm(exit_questions::kSaveSetupValues, kActionSaveValues); }
void ConfirmLoadPreviousValues() {
  AskConfirm(exit_questions::kLoadPreviousValues, kActionLoadPreviousValues);
}
void ConfirmLoadOptimizedDefaults() {
  AskConfirm(exit_questions::kLoadOptimizedDefaults, kActionLoadOptimizedDefaults);
}
void ConfirmSaveUserDefaults() {
  AskConfirm(exit_questions::kSaveUserDefaults, kActionSaveUserDefaults);
}
void ConfirmRestoreUserDefaults() {
  AskConfirm(exit_questions::kRestoreUserDefaults, kActionRestoreUserDefaults);
}

void ShowGeneralHelp() {
  if (OnMainPages()) AskConfirm(exit_questions::kGeneralHelp, kActionReturn);
}

void OnLoadPreviousKey() {
  if (OnMainPages()) ConfirmLoadPreviousValues();
}

void OnLoadDefaultsKey() {
  if (OnMainPagesOrQxPage()) ConfirmLoadOptimizedDefaults();
}

void OnSaveExitKey() {
  WriteBootPriority();
  if (OnMainPagesOrQxPage()) ShowSaveSummary();
}

void WriteQxTuningWhenReturningThere() {
  if (gQxPageRoot != nullptr && ReturnWindow() == gQxPageRoot) {
    WriteBoardSetupByte(CurrentTuningProfile());
  }
}

void OnEscapeKey() {
  if (OnMainPages()) {
    AskConfirm(exit_questions::kExitWithoutSaving, kActionLeavePages);
    return;
  }
  ShowReturnTree();
}

void RefreshSetupTrees() {
  RestoreListCounts();
  RewriteQxTextsIfLanguageChanged();
  for (ITEM_NODE* tree : {gMainPagesRoot, gQxPageRoot, gFanWindowRoot, gQuickPicksRoot}) {
    if (tree != nullptr) RefreshNodeValues(tree);
  }
}
