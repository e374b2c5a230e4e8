#include "frontend/confirm_dialog.h"

#include "browser/engine/control_conditions.h"
#include "browser/hooks/hook_runner.h"
#include "browser/string_tokens.h"
#include "browser/variables/save_changes.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/user_defaults.h"
#include "browser/variables/variable_cache.h"
#include "frontend/boot_priority_order.h"
#include "frontend/dialog_look.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/qx_page.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/password_dialog.h"
#include "frontend/save_summary.h"
#include "frontend/tools/board_info.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "post/boot/boot_launch.h"
#include "post/boot/option_changes.h"
#include "uefi/board_contract.h"

namespace {

enum ConfirmView : uint32_t {
  kRootView = 4096,
  kShadeView = 4097,
  kBandView = 4098,
  kTitleView = 4099,
  kQuestionView = 4100,
};

constexpr int32_t kBandHeight = 350;
constexpr int32_t kTextX = 225;
constexpr int32_t kTextWidth = 600;

constexpr WINDOW_CONTROL_ROW kConfirmRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kConfirmRootId, kRootView},
    {nullptr, 0, 0, kWidgetImage, kConfirmRootId, 63, kShadeView},
    {nullptr, 0, 0, kWidgetImage, kConfirmRootId, 64, kBandView},
    {nullptr, 0, kValueText, kWidgetLabel, kConfirmRootId, kConfirmTitleId, kTitleView},
    {nullptr, 0, kValueText, kWidgetLabel, kConfirmRootId, kConfirmQuestionId, kQuestionView},
    {OnConfirmOk, kStrButtonOk, kValueText, kWidgetButton, kConfirmRootId, kConfirmOkId,
     kConfirmOkView},
    {OnConfirmCancel, kStrButtonCancel, kValueText, kWidgetButton, kConfirmRootId, kConfirmCancelId,
     kConfirmCancelView},
};

constexpr int32_t kOkX = kConfirmOkX;
constexpr int32_t kCancelX = 660;
constexpr int32_t kButtonY = 534;

constexpr auto kConfirmLayout = dialog_look::Join(
    dialog_look::Root(kRootView), dialog_look::Shade(kShadeView),
    dialog_look::Band(kBandView, kBandHeight),
    dialog_look::Title(kTitleView, kTextX, 239, kTextWidth),
    dialog_look::Message(kQuestionView, kTextX, 279, kTextWidth, 240),
    dialog_look::Button(kConfirmOkView, kOkX, kButtonY),
    dialog_look::Button(kConfirmCancelView, kCancelX, kButtonY), dialog_look::End());

// The message box moves Ok; the table the dialog is built from is this copy.
auto gConfirmLayout = kConfirmLayout;
uint32_t gConfirmAction = 0;

uint32_t ConfirmRowCode(const WINDOW_CONTROL_ROW& row) {
  return row.value_type == kValueText ? kCodeTokenText : 0;
}

void SetTokenOf(int32_t own_id, uint16_t token) {
  ITEM_NODE* node = FindNodeByOwnId(gConfirmDialog, own_id);
  if (node == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(node->record)) data->token = token;
  RaiseUpdateLevel(node, kUpdateValue);
}

// The page or window under the dialog, refreshed from the engine and shown again.
void RefreshAndReturn() {
  RefreshSetupTrees();
  if (ReturnWindow() != nullptr) ApplyNodeUpdates(ReturnWindow());
  ShowReturnTree();
}

void RefreshFirstChildAndReturn() {
  if (ReturnWindow() != nullptr && ReturnWindow()->first_child != nullptr) {
    RefreshNodeValues(ReturnWindow()->first_child);
    ApplyNodeUpdates(ReturnWindow());
  }
  ShowReturnTree();
}

void ShowFrontPage() {
  if (gFrontPageTree == nullptr) {
    ShowReturnTree();
    return;
  }
  SetReturnWindow(gFrontPageTree, gFrontPageTree->record);
  ShowNodeTree(gFrontPageTree, gFrontPageTree->record);
}

// The two saves that leave setup: refused while a no-submit condition holds, and then setup
// keeps running so that the value can be corrected.
void SaveAndLeave(bool reset) {
  WriteQxTuningWhenReturningThere();
  WriteBootPriority();
  if (CheckNoSubmitConditions()) {
    ShowReturnTree();
    return;
  }
  bool written = false;
  const bool saved = SaveSettings(EFI_SUCCESS, &written);
  if (saved || written) NoteSaved(reset);
  if (!saved) return;
  CApplication::GetInstance()->Quit();
}

void DiscardAndForget() {
  DropPendingBootPriority();
  DiscardChanges(false);
  RefreshSetupTrees();
  ForgetSaves();
}

constexpr const CHAR16* kRemovableMediaLoader = u"\\EFI\\BOOT\\BOOTX64.EFI";

EFI_STATUS LaunchShell() {
  const EFI_STATUS status = BootFirmwareVolumeFile(kShellFileGuid);
  if (!EFI_ERROR(status)) return status;
  return BootFilePathOnAllVolumes(kRemovableMediaLoader);
}

}  // namespace

void BuildConfirmDialog() {
  DiscardWindowTree(&gConfirmDialog);
  const WINDOW_TABLE table = {kConfirmRows, std::size(kConfirmRows), gConfirmLayout.data()};
  gConfirmDialog = BuildWindowTree(table, {kCodeWindowRoot, false, ConfirmRowCode});
}

uint32_t ConfirmDialogAction() { return gConfirmAction; }
void SetConfirmDialogAction(uint32_t action) { gConfirmAction = action; }

void FillConfirmDialog(const MESSAGE_RECORD& record, uint32_t action) {
  if (gConfirmDialog == nullptr || gConfirmDialog->record == nullptr ||
      gConfirmDialog->record == kNoRecord || gConfirmDialog->record->code != kCodeWindowRoot) {
    return;
  }
  SetTokenOf(kConfirmTitleId, record.title_token);
  SetTokenOf(kConfirmQuestionId, record.text_token);
  SetTokenOf(kConfirmOkId, kStrButtonOk);
  SetTokenOf(kConfirmCancelId, kStrButtonCancel);
  gConfirmAction = action;
}

void AskConfirm(const MESSAGE_RECORD& record, uint32_t action) {
  FillConfirmDialog(record, action);
  ShowNodeTree(gConfirmDialog, nullptr);
}

void MoveConfirmOkButton(int32_t x) {
  for (LAYOUT_ROW& row : gConfirmLayout) {
    if (row.view_id == kConfirmOkView && row.key == kAttrX) {
      row = LayoutRow(kConfirmOkView, kAttrX, static_cast<uint32_t>(x));
      break;
    }
  }
  if (gConfirmDialog != nullptr) ApplyLayoutTable(gConfirmDialog, gConfirmLayout.data());
}

EFI_STATUS OnConfirmOk(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  switch (gConfirmAction) {
    case kActionSaveAndExit:
      SaveAndLeave(false);
      break;
    case kActionSaveAndReset:
      SaveAndLeave(true);
      break;
    case kActionExitWithoutSaving:
      DiscardAndForget();
      CApplication::GetInstance()->Quit();
      break;
    case kActionResetWithoutSaving:
      RequireReset();
      ForgetSaves();
      CApplication::GetInstance()->Quit();
      break;
    case kActionSaveValues:
      WriteBootPriority();
      if (!CheckNoSubmitConditions()) {
        bool written = false;
        if (SaveSettings(EFI_SUCCESS, &written) || written) {
          NoteSaved(false);
          KeepLanguageAsSaved();
        }
      }
      ShowReturnTree();
      break;
    case kActionLoadPreviousValues:
      DropPendingBootPriority();
      DiscardChanges(false);
      // The texts go back with the stored language, on every window that shows them.
      RestoreLanguageAtEntry();
      RefreshSharedWindows();
      RefreshAndReturn();
      break;
    case kActionLoadOptimizedDefaults:
      CallHookWithTwoArguments(HOOK_LOAD_DEFAULTS, HookEntry<LoadOptimalDefaults>,
                               reinterpret_cast<UINTN>(gStandardDefaultsCache), 0);
      // The defaults' memory tuning is a preset again, not an edit of the old one.
      RememberOcmrSettings();
      if (ReturnWindow() != nullptr && ReturnWindow() == gQxPageRoot) {
        DropPendingBootPriority();
        RedrawQxTuningAndBootPriority();
      }
      RefreshAndReturn();
      break;
    case kActionSaveUserDefaults:
      SaveUserDefaults();
      ShowReturnTree();
      break;
    case kActionRestoreUserDefaults:
      LoadUserDefaults();
      RefreshAndReturn();
      break;
    case kActionLeavePages:
      DiscardAndForget();
      RestoreLanguageOnQuit();
      ShowFrontPage();
      break;
    case kActionClearPassword:
      if (ClearInstalledPassword()) RefreshFirstChildAndReturn();
      break;
    case kActionRetryPassword:
      ReopenPasswordDialog();
      break;
    case kActionMessageBox:
      gMessageBoxResult = kAnswerYes;
      CApplication::GetInstance()->EndModal();
      break;
    case kActionShowFrontPage:
      ShowFrontPage();
      break;
    case kActionWriteBootOrder:
      WriteBootOrderPopupOrder();
      ShowFrontPage();
      break;
    case kActionReturn:
    case kActionNoFile:
    case kActionReturnQuietly:
      ShowReturnTree();
      break;
    default:
      return LaunchShell();
  }
  return EFI_SUCCESS;
}

EFI_STATUS OnConfirmCancel(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  switch (gConfirmAction) {
    case kActionMessageBox:
      gMessageBoxResult = kAnswerNo;
      CApplication::GetInstance()->EndModal();
      break;
    case kActionClearPassword:
      ReopenPasswordDialog();
      break;
    case kActionSaveAndExit:
    case kActionExitWithoutSaving:
    case kActionSaveValues:
    case kActionLoadPreviousValues:
    case kActionLoadOptimizedDefaults:
    case kActionSaveUserDefaults:
    case kActionRestoreUserDefaults:
    case kActionSaveAndReset:
    case kActionResetWithoutSaving:
    case kActionLeavePages:
    case kActionRetryPassword:
    case kActionReturn:
    case kActionNoFile:
    case kActionReturnQuietly:
    case kActionWriteBootOrder:
    case kActionShowFrontPage:
      ShowReturnTree();
      break;
    default:
      ShowFrontPage();
      break;
  }
  return EFI_SUCCESS;
}
