#include "frontend/save_summary.h"

#include <string>

#include "browser/engine/control_conditions.h"
#include "browser/engine/hii_string.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/variable_cache.h"
#include "frontend/boot_priority_order.h"
#include "frontend/change_list.h"
#include "frontend/dialog_look.h"
#include "frontend/exit_actions.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/front_page.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/quick_picks.h"
#include "frontend/window_list.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/widgets/option_list.h"
#include "post/boot/option_changes.h"

ITEM_NODE* gSaveSummaryTree = nullptr;
ITEM_NODE* gLastModifiedTree = nullptr;

namespace {

enum SummaryRow : uint32_t {
  kRootId = 40960,
  kShadeId = 40961,
  kBandId = 40962,
  kFlowId = 40963,
  kTitleId = 40964,
  kRuleId = 40965,
  kQuestionId = 40966,
  kListId = 40967,
  kOkId = 40968,
  kCancelId = 40969,
};

constexpr int32_t kBodyX = 256;
constexpr int32_t kBodyY = 239;
constexpr int32_t kBodyWidth = 512;
constexpr int32_t kBandHeight = 410;
constexpr int32_t kListHeight = 240;
constexpr int32_t kRuleHeight = 10;
constexpr int32_t kButtonY = 594;

constexpr WINDOW_CONTROL_ROW kSummaryRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kRootId, kRootId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kShadeId, kShadeId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kBandId, kBandId},
    {nullptr, 0, 0, kWidgetFlow, kRootId, kFlowId, kFlowId},
    {nullptr, kStrSaveAndReset, kValueText, kWidgetLabel, kFlowId, kTitleId, kTitleId},
    {nullptr, kStrSaveAndResetQuestion, kValueText, kWidgetLabel, kFlowId, kQuestionId,
     kQuestionId},
    {nullptr, 0, 0, kWidgetSeparatorLine, kFlowId, kRuleId, kRuleId},
    {FillSaveSummaryList, 0, kValueOption, kWidgetListBox, kFlowId, kListId, kListId},
    {OnSaveSummaryOk, kStrButtonOk, kValueText, kWidgetButton, kRootId, kOkId, kSaveSummaryOkView},
    {ClosePopup, kStrButtonCancel, kValueText, kWidgetButton, kRootId, kCancelId, kCancelId},
};

constexpr WINDOW_CONTROL_ROW kLastModifiedRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kRootId, kRootId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kShadeId, kShadeId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kBandId, kBandId},
    {nullptr, 0, 0, kWidgetFlow, kRootId, kFlowId, kFlowId},
    {nullptr, kStrLastModified, kValueText, kWidgetLabel, kFlowId, kTitleId, kTitleId},
    {nullptr, kStrLastModifiedText, kValueText, kWidgetLabel, kFlowId, kQuestionId, kQuestionId},
    {nullptr, 0, 0, kWidgetSeparatorLine, kFlowId, kRuleId, kRuleId},
    {FillLastModifiedList, 0, kValueOption, kWidgetListBox, kFlowId, kListId, kListId},
    {ClosePopup, kStrButtonCancel, kValueText, kWidgetButton, kRootId, kCancelId, kCancelId},
};

constexpr auto kSummaryLayout =
    dialog_look::Join(dialog_look::Root(kRootId), dialog_look::Shade(kShadeId),
                      dialog_look::Band(kBandId, kBandHeight),
                      dialog_look::Frame(kFlowId, kBodyX, kBodyY, kBodyWidth, 360),
                      dialog_look::Title(kTitleId, 0, 0, kBodyWidth),
                      dialog_look::Prompt(kQuestionId, 0, 0, kBodyWidth),
                      dialog_look::Rule(kRuleId, kBodyWidth, kRuleHeight),
                      dialog_look::List(kListId, 0, 0, kBodyWidth, kListHeight),
                      dialog_look::Button(kSaveSummaryOkView, 498, kButtonY),
                      dialog_look::Button(kCancelId, 638, kButtonY), dialog_look::End());

uint32_t SummaryRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.type_code == kWidgetListBox) return kCodeWindowList;
  return row.token != 0 ? kCodeTokenText : 0;
}

// The log the summary shown now would store, and whether it lists changes.
std::vector<uint8_t> gPendingLog;
bool gPendingHasChanges = false;

std::u16string NoChangesText() {
  CHAR16* text = GetHiiString(gEngineHiiHandle, kStrNoChangesMade, nullptr);
  if (text == nullptr) return u"You have not made any changes to the BIOS settings.";
  std::u16string owned(text);
  FreePoolBuffer(text);
  return owned;
}

ITEM_NODE* BuildListWindow(const WINDOW_CONTROL_ROW* rows, size_t count) {
  const WINDOW_TABLE table = {rows, count, kSummaryLayout.data()};
  ITEM_NODE* tree = BuildWindowTree(table, {kCodeWindowRoot, false, SummaryRowCode});
  if (tree == nullptr) return nullptr;
  ITEM_NODE* list = FindNodeById(tree, kListId);
  if (list != nullptr) {
    list->control_data_kind = kControlDataOptionList;
    MakeWindowList(list);
  }
  return tree;
}

EFI_STATUS WriteEventLog(const std::vector<uint8_t>& log) {
  return gRuntimeServices->set_variable(
      const_cast<CHAR16*>(kBiosEventLogName), const_cast<EFI_GUID*>(&kSetupUtilityVariableGuid),
      EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
      log.size(), const_cast<uint8_t*>(log.data()));
}

// The stored log, or nothing when it is absent or empty.
std::vector<uint8_t> ReadEventLog() {
  UINTN size = 0;
  uint32_t attributes = 0;
  EFI_STATUS status = gRuntimeServices->get_variable(
      const_cast<CHAR16*>(kBiosEventLogName), const_cast<EFI_GUID*>(&kSetupUtilityVariableGuid),
      &attributes, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || size == 0) return {};
  PoolPtr<uint8_t> buffer = AllocatePool<uint8_t>(size);
  if (buffer == nullptr) return {};
  status = gRuntimeServices->get_variable(const_cast<CHAR16*>(kBiosEventLogName),
                                          const_cast<EFI_GUID*>(&kSetupUtilityVariableGuid),
                                          &attributes, &size, buffer.get());
  if (EFI_ERROR(status)) return {};
  return std::vector<uint8_t>(buffer.get(), buffer.get() + size);
}

}  // namespace

const std::vector<uint8_t>& PendingEventLog() { return gPendingLog; }

ITEM_NODE* BuildSaveSummary() { return BuildListWindow(kSummaryRows, std::size(kSummaryRows)); }

ITEM_NODE* BuildLastModifiedWindow() {
  return BuildListWindow(kLastModifiedRows, std::size(kLastModifiedRows));
}

void ShowSaveSummary() {
  DiscardWindowTree(&gSaveSummaryTree);
  gSaveSummaryTree = BuildSaveSummary();
  if (gSaveSummaryTree == nullptr) return;
  ITEM_NODE* ok = FindNodeById(gSaveSummaryTree, kSaveSummaryOkView);
  ShowNodeTree(gSaveSummaryTree, ok != nullptr ? ok->record : nullptr);
}

void OpenLastModified() {
  DiscardWindowTree(&gLastModifiedTree);
  gLastModifiedTree = BuildLastModifiedWindow();
  if (gLastModifiedTree != nullptr) ShowNodeTree(gLastModifiedTree, nullptr);
}

EFI_STATUS FillSaveSummaryList(ITEM_RECORD* record, INTN request) {
  if (request != kFillListRows) return EFI_SUCCESS;
  std::vector<std::u16string> lines = BuildChangeList();
  gPendingHasChanges = !lines.empty();
  if (!gPendingHasChanges) {
    gPendingLog.clear();
    SetWindowListRows(record, {NoChangesText()});
    return EFI_SUCCESS;
  }
  EFI_TIME now = {};
  gRuntimeServices->get_time(&now, nullptr);
  std::vector<std::u16string> log = {FormatLogTimeStamp(now)};
  log.insert(log.end(), lines.begin(), lines.end());
  gPendingLog = EncodeEventLog(log);
  SetWindowListRows(record, std::move(lines));
  return EFI_SUCCESS;
}

EFI_STATUS FillLastModifiedList(ITEM_RECORD* record, INTN request) {
  if (request != kFillListRows) return EFI_SUCCESS;
  const std::vector<uint8_t> log = ReadEventLog();
  std::vector<std::u16string> rows = DecodeEventLog(log);
  if (rows.empty()) rows.push_back(NoChangesText());
  SetWindowListRows(record, std::move(rows));
  return EFI_SUCCESS;
}

EFI_STATUS OnSaveSummaryOk(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  WriteQxTuningWhenReturningThere();
  WriteBootPriority();
  // A refused save writes nothing, so the log still tells what was last saved.
  if (CheckNoSubmitConditions()) {
    ShowReturnTree();
    return EFI_SUCCESS;
  }
  bool log_written = true;
  if (gPendingHasChanges && !gPendingLog.empty()) {
    log_written = !EFI_ERROR(WriteEventLog(gPendingLog));
    if (log_written) {
      gPendingLog.clear();
      gPendingHasChanges = false;
    }
  }
  bool written = false;
  const bool saved = SaveSettings(log_written ? EFI_SUCCESS : EFI_DEVICE_ERROR, &written);
  if (saved || written) NoteSaved(true);
  if (!saved) return EFI_SUCCESS;
  CApplication::GetInstance()->Quit();
  return EFI_SUCCESS;
}

bool SaveSettings(EFI_STATUS earlier, bool* written) {
  bool any_written = false;
  const EFI_STATUS orders = SaveBootAndDriverOrder(&any_written);
  if (written != nullptr) *written = any_written;
  const EFI_STATUS favourites = SaveQuickPicks();
  const EFI_STATUS layout = SaveFrontPageLayout();
  if (!EFI_ERROR(earlier) && !EFI_ERROR(orders) && !EFI_ERROR(favourites) && !EFI_ERROR(layout)) {
    return true;
  }
  ShowMessageTokens(kStrErrorTitle, kStrSaveFailed, kMessageBoxOk, nullptr);
  return false;
}

EFI_STATUS ClosePopup(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  ShowReturnTree();
  return EFI_SUCCESS;
}
