#include "frontend/item_events.h"
#include "frontend/pages/boot_priority_list.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/qx_page.h"

#include <algorithm>
#include <cstring>

#include "browser/engine/condition_lookup.h"
#include "browser/engine/config_actions.h"
#include "browser/engine/control_callbacks.h"
#include "browser/engine/dynamic_forms.h"
#include "browser/engine/expression_defaults.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/language_list.h"
#include "browser/engine/option_list.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/special_submenu_actions.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/setup_changes.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/boot_from_setup.h"
#include "frontend/confirm_dialog.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/hot_keys.h"
#include "frontend/list_popup.h"
#include "frontend/message_box.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/ordered_list_value.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/hover_texts.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/password_dialog.h"
#include "frontend/window_list.h"
#include "frontend/window_owners.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/view.h"
#include "post/boot/boot_launch.h"
#include "post/boot/legacy_groups.h"
#include "post/boot/option_changes.h"
#include "post/flow/post_flow.h"
#include "post/health/driver_health.h"
#include "post/security/hdd_security.h"

uint8_t gRefreshTimedControls = 1;
uint8_t gInRefresh = 0;

namespace {

constexpr uint16_t kScanF12 = 0x16;
constexpr uint32_t kBackspaceAction = 12;
constexpr CHAR16 kFirstPrintable = 0x20;
constexpr CHAR16 kLastPrintable = 0x7E;
constexpr CHAR16 kSwallowedCharacter = 0x2000;

bool IsInteractive(const CONTROL_RECORD* control) {
  return (control->flags & kControlInteractive) != 0;
}

WINDOW_ITEM_DATA* Data(ITEM_RECORD* record) { return WindowItemData(record); }

void CallOnEvent(ITEM_RECORD* record, INTN argument) {
  WINDOW_ITEM_DATA* data = Data(record);
  if (data != nullptr && data->on_event != nullptr) data->on_event(record, argument);
}
void CallOnLine(ITEM_RECORD* record, INTN argument) {
  WINDOW_ITEM_DATA* data = Data(record);
  if (data != nullptr && data->on_line != nullptr) data->on_line(record, argument);
}
void CallOnPress(ITEM_RECORD* record) {
  WINDOW_ITEM_DATA* data = Data(record);
  if (data != nullptr && data->on_press != nullptr) data->on_press(record, 0);
}

// The node of the record in the return tree, raised so that it shows the engine's value again.
void ShowEngineValue(ITEM_RECORD* record) {
  RaiseUpdateLevel(FindNodeByItem(record, ReturnWindow()), kUpdateValue);
}

// Runs the driver's callback of an interactive control; false when the driver refused.
bool TellDriver(const CONTROL_RECORD* control, ITEM_RECORD* record) {
  if (!IsInteractive(control)) return true;
  const EFI_STATUS status =
      ProcessControlCallback(control, control->question_id, 0, kCallbackChanging);
  if (!CallbackAccepted(status)) {
    ShowEngineValue(record);
    return false;
  }
  return true;
}

void RefreshCurrentPageNode() {
  if (gCurrentPageNode == nullptr) return;
  RefreshNodeValues(gCurrentPageNode);
  ApplyNodeUpdates(gCurrentPageNode);
}

// A one-of's choice: the option's value into the cache, the language and delete lists apart.
bool ChooseOption(ITEM_RECORD* record, CONTROL_RECORD* control, const int32_t* data) {
  OPTION_LIST* list = record->option_list;
  if (data == nullptr || list == nullptr) return false;
  const uint32_t index = static_cast<uint32_t>(*data);
  if (index >= list->count) return false;
  const UINTN width = GetStorageWidth(reinterpret_cast<const uint8_t*>(control->question_opcode));
  const uint64_t value = list->values.get()[index];
  SaveControlOldValue(control);
  const uint16_t offset = GetVariableOffset(control);
  bool written = SetSetupValue(control->variable_slot, offset, width, &value) == EFI_SUCCESS;
  written = TellDriver(control, record) && written;

  if (control->variable_slot == kLanguageSlot) {
    const uint16_t language = static_cast<uint16_t>(index);
    SetSetupValueQuiet(kLanguageSlot, 0, sizeof(language), &language);
    if (VariableCount() > 1) {
      UINTN size = 0;
      uint8_t* code = GetCachedVariable(kLanguageSlot, &size);
      if (code != nullptr) {
        if (size > sizeof(gPlatformLanguage) - 1) size = sizeof(gPlatformLanguage) - 1;
        if (std::memcmp(code, gPlatformLanguage, size) != 0) {
          std::memset(gPlatformLanguage, 0, sizeof(gPlatformLanguage));
          std::memcpy(gPlatformLanguage, code, size);
          gLanguageChanged = 1;
        }
        FreePoolBuffer(code);
      }
    }
  } else if ((control->variable_slot == kBootDeleteListSlot ||
              control->variable_slot == kDriverDeleteListSlot) &&
             index > 0) {
    const auto number = static_cast<uint16_t>(value);
    if (control->variable_slot == kBootDeleteListSlot) {
      DeleteBootOption(number);
    } else {
      DeleteDriverOption(number);
    }
    if (ReturnWindow() != nullptr && ReturnWindow()->record != kNoRecord) {
      ShowPage(ReturnWindow(), static_cast<PAGE_RECORD*>(ReturnWindow()->record->data));
    }
  }
  if (gLanguageChanged != 0) {
    RefreshSharedWindows();
    ApplyNodeUpdates(ReturnWindow());
  } else {
    RefreshCurrentPageNode();
  }
  return written;
}

// Where a date or time question keeps its value: 0 in the variable like other questions.
constexpr size_t kDateTimeFlagsAt = 2 + sizeof(EFI_IFR_QUESTION_HEADER);
constexpr uint8_t kDateTimeStorageMask = 0x30;

// A date or time control's new fields go to the real-time clock; the driver hears of it when
// its question keeps its value in the usual way.
void SetClock(ITEM_RECORD* record, CONTROL_RECORD* control, const EFI_TIME* chosen) {
  if (chosen == nullptr) {
    RefreshCurrentPage();
    return;
  }
  EFI_TIME now = {};
  if (gRuntimeServices == nullptr || EFI_ERROR(gRuntimeServices->get_time(&now, nullptr))) {
    RefreshCurrentPage();
    return;
  }
  if (ControlType(control) == kControlDate) {
    now.year = chosen->year;
    now.month = chosen->month;
    now.day = chosen->day;
  } else {
    now.hour = chosen->hour;
    now.minute = chosen->minute;
    now.second = chosen->second;
  }
  SaveControlOldValue(control);
  gRuntimeServices->set_time(&now);
  const uint8_t* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  const bool stored_normally = (IfrU8(op, kDateTimeFlagsAt) & kDateTimeStorageMask) == 0;
  if (IsInteractive(control) && stored_normally) TellDriver(control, record);
  RefreshCurrentPage();
}

// A driver's list popup opened from a submenu's callback shows the submenu's row.
void PrepareListPopupAround(ITEM_RECORD* record) {
  BuildFileSystemPopup();
  CopyItemIntoListPopup(gListPopupTree, record);
}

// A submenu: its dynamic entry, or the page it leads to.
void FollowSubmenu(ITEM_RECORD* record, CONTROL_RECORD* control) {
  const bool handled = ActivateDynamicSubmenu(control, record);
  if (control->target_page_index == kNoTargetPage) return;
  SaveControlOldValue(nullptr);
  if (IsInteractive(control)) {
    // The driver's callback may open a list popup that shows this row.
    PrepareListPopupAround(record);
    const EFI_STATUS status =
        ProcessControlCallback(control, control->question_id, 0, kCallbackChanging);
    GoToPage(status != EFI_SUCCESS && status != EFI_UNSUPPORTED ? control->page_index
                                                                : control->target_page_index);
    return;
  }
  if (!handled) GoToPage(control->target_page_index);
}

// A reset button loads the defaults of its default store into the working values, as F5 loads
// the optimized ones: nothing is written until a save.
void PressResetButton(const CONTROL_RECORD* control) {
  const auto* op = reinterpret_cast<const uint8_t*>(control->question_opcode);
  EFI_IFR_RESET_BUTTON reset;
  if (op == nullptr || op[0] != EFI_IFR_RESET_BUTTON_OP || IfrLength(op) < sizeof(reset)) {
    return;
  }
  std::memcpy(&reset, op, sizeof(reset));
  if (ApplyResetButtonDefaults(control, reset.default_id) != EFI_SUCCESS) return;
  gInRefresh = 1;
  RefreshCurrentPage();
  gInRefresh = 0;
}

void OnSetupActivate(ITEM_RECORD* record, int32_t* data) {
  auto* control = static_cast<CONTROL_RECORD*>(record->data);
  if (control == nullptr) return;
  bool written = true;
  switch (ControlType(control)) {
    case kControlSubmenu:
      FollowSubmenu(record, control);
      return;
    case kControlDate:
    case kControlTime:
      SetClock(record, control, PayloadPointer<EFI_TIME>(ReadPayload(PayloadKind::kTime, data)));
      return;
    case kControlOneOf:
      written = ChooseOption(record, control, data);
      break;
    case kControlCheckbox: {
      if (data == nullptr) return;
      const uint8_t value = static_cast<uint8_t>(*data);
      SaveControlOldValue(control);
      written = SetSetupValue(control->variable_slot, GetVariableOffset(control), sizeof(value),
                              &value) == EFI_SUCCESS;
      written = TellDriver(control, record) && written;
      RefreshCurrentPageNode();
      break;
    }
    case kControlPassword:
      BuildPasswordDialog();
      if (gPasswordDialogTree != nullptr) {
        CreateNodeWidgets(gPasswordDialogTree);
        BindOrRefreshNodeTree(gPasswordDialogTree, kBind);
        EditStringControl(gPasswordDialogTree, record);
        ShowNodeTree(gPasswordDialogTree, gPasswordDialogTree->record);
      }
      return;
    case kControlResetButton:
      PressResetButton(control);
      return;
    case kControlOrderedList:
      written = ChooseFirstOfOrder(control);
      if (!written) return;
      if (IsInteractive(control)) written = TellDriver(control, record);
      gInRefresh = 1;
      RefreshCurrentPage();
      gInRefresh = 0;
      break;
    case kControlAction:
      RouteActionConfig(control);
      if (IsInteractive(control)) {
        SaveControlOldValue(nullptr);
        ProcessControlCallback(control, control->question_id, 0, kCallbackChanging);
      }
      return;
    default: {
      if (data == nullptr) return;
      const UINTN width =
          GetStorageWidth(reinterpret_cast<const uint8_t*>(control->question_opcode));
      // A string is stored at its full width: what was typed, then zeros.
      PoolPtr<uint8_t> padded;
      if (ControlType(control) == kControlString) {
        padded = AllocateZeroedPool<uint8_t>(width);
        if (padded == nullptr) return;
        const CHAR16* typed = PayloadPointer<CHAR16>(ReadPayload(PayloadKind::kText, data));
        std::memcpy(padded.get(), typed,
                    std::min<UINTN>(WideLength(typed) * sizeof(CHAR16), width));
        data = reinterpret_cast<int32_t*>(padded.get());
      }
      SaveControlOldValue(control);
      written = SetSetupValue(control->variable_slot, GetVariableOffset(control), width, data) ==
                EFI_SUCCESS;
      if (IsInteractive(control)) {
        written = TellDriver(control, record) && written;
        MarkEditValuesForLayout(FindNodeByItem(record, ReturnWindow()));
      }
      gInRefresh = 1;
      RefreshCurrentPage();
      gInRefresh = 0;
      break;
    }
  }
  const uint16_t type = ControlType(control);
  if (written && (control->flags & kControlResetRequired) != 0 &&
      (type == kControlOneOf || type == kControlCheckbox || type == kControlNumeric ||
       type == kControlOrderedList || type == kControlString)) {
    RequireReset();
  }
}

// A selector's choice goes into its window's record and shows before the window hears of it:
// an option selector reports the option's index, a switch the position it was asked to take.
void OnSelectorChosen(ITEM_RECORD* record, const int32_t* data) {
  WINDOW_SELECTOR_DATA* selector = SelectorData(record);
  if (selector == nullptr) return;
  if (data != nullptr) {
    if (record->code == kCodeQxSelector) {
      std::memcpy(&selector->current, data, sizeof(selector->current));
    } else {
      std::memcpy(&selector->state, data, sizeof(selector->state));
    }
  }
  RefreshNodeValues(ShownWindow());
  ApplyNodeUpdates(ShownWindow());
  if (selector->callback != nullptr) selector->callback(record, nullptr);
}

void OnWindowActivate(ITEM_RECORD* record, int32_t* data) {
  if (const WINDOW_CODES* owner = FindWindowCodes(record->code)) {
    owner->window()->OnChoose(*record, ReadPayload(owner->payload, data));
    return;
  }
  switch (record->code) {
    case kCodeThirdCallback:
    case kCodePageTitleLink:
    case 0x1000A:
    case 0x1000B:
    case 0x1000C:
    case 0x1000D:
    case kCodeTokenButton:
    case kCodePagePath:
    case kCodeQxItem:
    case kCodeBootOptionName:
      CallOnEvent(record, 0);
      return;
    case kCodeWindowList:
    case kCodeDriveList:
      CallOnLine(record, data != nullptr ? *data : 0);
      return;
    case kCodeBootPriority: {
      // The QX page's list and the boot popup's each keep their own order.
      const uint16_t* order = PayloadPointer<uint16_t>(ReadPayload(PayloadKind::kOrder, data));
      if (IsBootOrderPopupList(record)) {
        OnBootOrderPopupReordered(order);
      } else {
        OnBootPriorityReordered(order);
        CallOnEvent(record, 0);
      }
      return;
    }
    case kCodeBbsEntry:
      BootBbsPopupEntry(record);
      CallOnPress(record);
      return;
    case kCodeHoverButton:
      CallOnEvent(record, kButtonPressed);
      return;
    case kCodeQxSelector:
    case kCodeZFanSelector:
    case kCodeQxSelector2:
      OnSelectorChosen(record, data);
      return;
    default:
      CallOnPress(record);
      return;
  }
}

void OnEscape(ITEM_RECORD* record) {
  if (record->kind == kItemSetup && record->data != nullptr &&
      (record->code == kCodeControlValue || record->code == kCodeControlGroup)) {
    const uint16_t type = ControlType(static_cast<CONTROL_RECORD*>(record->data));
    if (type == kControlDate || type == kControlTime) RefreshCurrentPage();
  }
  if (IWindow* window = WindowOfTree(ShownWindow());
      window != nullptr && window->OnEscape(*record)) {
    return;
  }
  switch (record->code) {
    case kCodePasswordRoot:
      // Esc is the dialog's Cancel, which wipes what was typed.
      if (!ModalWindowOpen()) {
        OnPasswordCancel(record, 0);
        return;
      }
      [[fallthrough]];
    case kCodeWindowList:
    case kCodeWindowRoot:
      if (ModalWindowOpen()) {
        CApplication::GetInstance()->EndModal();
      } else {
        ShowReturnTree();
      }
      return;
    case kCodeDriveList:
      CallOnLine(record, kListLeft);
      return;
    case kCodeFlashRoot:
    case kCodeZadedizRoot:
    case kCodeUsbVolumeRoot:
      CallOnEvent(record, 0);
      return;
    default:
      if (ShownWindow() == gListPopupTree && gListPopupTree != nullptr) {
        ChooseListPopupLine(-1, true);
        ShowReturnTree();
      }
      return;
  }
}

void OnTimerTick(ITEM_RECORD* record, const int32_t* data) {
  if (data != nullptr) {
    if (*data == kTimedRefreshOn) gRefreshTimedControls = 1;
    if (*data == kTimedRefreshOff) gRefreshTimedControls = 0;
  }
  if (IWindow* window = WindowOfTree(ShownWindow())) window->OnTick(*record);
}

void OnKey(ITEM_RECORD* record, int32_t* data) {
  CApplication* application = CApplication::GetInstance();
  const KEY_CODE_DATA& key = application->GetLastKey();
  if (record != kNoRecord && record != nullptr && record->kind == kItemSetup &&
      record->data != nullptr &&
      ControlType(static_cast<CONTROL_RECORD*>(record->data)) == kControlPassword) {
    const CHAR16 character = data != nullptr ? static_cast<CHAR16>(*data) : 0;
    const bool printable = character >= kFirstPrintable && character <= kLastPrintable;
    if (printable || key.unicode_char == u'\b') {
      EditPasswordField(gPasswordDialogTree, record, character, printable ? 0 : kBackspaceAction);
    } else if (data != nullptr) {
      *data = kSwallowedCharacter;
    }
  } else if (record != kNoRecord && record != nullptr &&
             (record->code == kCodeQuickPicksRoot || record->code == kCodeFlashRoot ||
              record->code == kCodeZadedizRoot)) {
    CallOnEvent(record, 0);
  } else if (!ModalWindowOpen() && key.scan_code != kScanF12) {
    DispatchHotKey(key);
  }
  if (key.scan_code == kScanF12) DispatchHotKey(key);
}

}  // namespace

void HandleItemEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra) {
  if (event == nullptr) return;
  auto* record = reinterpret_cast<ITEM_RECORD*>(context);
  const bool none = record == nullptr || record == kNoRecord;
  switch (event->code) {
    case 1:
    case 2:
      return;
    case kEventHelp:
      if (none) return;
      if (record->kind == kItemSetup && record->code == kCodeControlGroup &&
          record->help_callback != nullptr) {
        record->help_callback(record, extra != nullptr ? static_cast<UINTN>(*extra) : 0);
      } else if (record->code == kCodeQuickPick) {
        CallOnLine(record, extra != nullptr ? *extra : 0);
      }
      return;
    case kEventActivated:
      if (none) return;
      if (record->kind == kItemWindow) {
        OnWindowActivate(record, extra);
      } else if (record->kind == kItemSetup && record->code != 0) {
        OnSetupActivate(record, extra);
      }
      return;
    case kEventCancelled:
      if (!none) OnEscape(record);
      return;
    case kEventTimerTick:
      if (!none) OnTimerTick(record, extra);
      return;
    case kEventFocusTaken:
    case kEventFocusLost:
      if (!none && record->code == kCodeFanButton) CallOnEvent(record, extra ? *extra : 0);
      return;
    case kEventPointerEntered:
    case kEventPointerLeft:
      if (none) return;
      if (record->code == kCodeHoverButton) {
        CallOnEvent(record, event->code == kEventPointerEntered ? kPointerEntered : kPointerLeft);
      } else if (record->code == kCodeQxSelector2) {
        // The switch's own report of the pointer: kPointerEntered or kPointerLeft.
        const WINDOW_SELECTOR_DATA* selector = SelectorData(record);
        if (selector != nullptr && selector->callback != nullptr && extra != nullptr) {
          selector->callback(record, extra);
        }
      }
      return;
    case kEventFocusItem: {
      // The setup page container hands over the focused widget's 64-bit context by address.
      if (extra == nullptr) return;
      uint64_t context = 0;
      std::memcpy(&context, extra, sizeof(context));
      RememberReturnFocus(reinterpret_cast<ITEM_RECORD*>(context));
      return;
    }
    case kEventEditing:
      if (!none && record->code >= kCodeDateYear && record->code <= kCodeDateYear + 5) {
        // The box began an edit: any argument but 0 tells the dialog so.
        int32_t edit_began = kEventEditing;
        CallOnEvent(record, reinterpret_cast<INTN>(extra != nullptr ? extra : &edit_began));
      }
      return;
    case kEventStep:
      if (!none && record->kind == kItemWindow) CallOnEvent(record, extra != nullptr ? *extra : 0);
      return;
    case kEventLabelClicked: {
      if (none || record->kind != kItemSetup) return;
      ITEM_NODE* node = FindNodeByItem(record, ReturnWindow());
      if (node == nullptr || node->parent == nullptr || node->parent->record == kNoRecord ||
          node->parent->record->code != kCodeControlGroup) {
        return;
      }
      CView* view = NodeView(node);
      if (view == nullptr || view->GetParent() == nullptr) return;
      if (CView* next = view->GetParent()->FindNextFocusable(view->GetNextSibling())) {
        CApplication::GetInstance()->SetFocusView(next);
      }
      return;
    }
    default:
      OnKey(none ? kNoRecord : record, extra);
      return;
  }
}

namespace {

// The exit actions that choose from a list: the list popup is built around the row first.
constexpr uint16_t kExitActionFirstListed = 12;
constexpr uint16_t kExitActionLastListed = 13;

// A boot from the pages is refused while changes wait for a reset: the user is asked to save.
bool AskToSaveBeforeBoot() {
  if (!SetupChanges().reset_required) return false;
  AskConfirm(exit_questions::kSaveAndReset, kActionSaveAndReset);
  return true;
}

// The pages come back after a boot that returned: the values may have changed meanwhile.
void ShowPagesAfterBoot() {
  if (ReturnWindow() == nullptr) return;
  RefreshNodeValues(ReturnWindow());
  ApplyNodeUpdates(ReturnWindow());
  ShowReturnTree();
}

// An entry of a run-time list; true when it replaces opening the submenu.
bool RunDynamicListEntry(CONTROL_RECORD* control, ITEM_RECORD* record,
                         const VARIABLE_KEYED_RECORD& list, uint16_t entry) {
  switch (list.code) {
    case kKeyedBootList: {
      if (AskToSaveBeforeBoot()) return true;
      if (gPostNoBootFlag != 0) return false;
      {
        BootFromSetup away;
        BootBootListEntry(entry);
      }
      ShowPagesAfterBoot();
      return true;
    }
    case kKeyedExitActions:
      if (entry == kExitActionFirstListed || entry == kExitActionLastListed) {
        PrepareListPopupAround(record);
      }
      if (const EXIT_ACTION_ROW* row = FindExitAction(entry)) {
        if (row->handler != nullptr) row->handler(gExitActionTable);
      }
      return true;
    case kKeyedDriverCallback:
      CallConfigAccessChanged(reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle), entry, entry);
      return false;
    case kKeyedBbsGroups: {
      uint16_t device_count = 0;
      if (SelectLegacyDeviceByIndex(entry, &device_count)) {
        SetSetupValue(kBbsDeviceCountSlot, 0, sizeof(device_count), &device_count);
      }
      return false;
    }
    case kKeyedDrives: {
      if (VariableCount() <= kDriveSecuritySlot) return false;
      UINTN size = 0;
      const PoolPtr<uint8_t> status(GetCachedVariable(kDriveSecuritySlot, &size));
      if (status == nullptr || size == 0) return false;
      ReadHddSecurityStatus(status.get(), size, entry);
      SetSetupValue(kDriveSecuritySlot, 0, size, status.get());
      return false;
    }
    case kKeyedDriverHealth:
      CountDriverHealthControllers(entry);
      return false;
    case kKeyedDriverHealthEntry:
      HandleDriverHealthEntry(control, entry);
      return false;
    default:
      return false;
  }
}

// A submenu that stands for a file to boot: from a firmware volume by the record's GUID, else
// by the file paths its name lists. True unless nothing was tried.
bool BootDynamicFile(const VARIABLE_KEYED_RECORD& list) {
  if (AskToSaveBeforeBoot()) return true;
  if (gPostNoBootFlag != 0) return false;
  bool started = false;
  {
    BootFromSetup away;
    if ((list.flags & kKeyedFirmwareFile) != 0) {
      started = !EFI_ERROR(BootFirmwareVolumeFile(list.guid));
    }
    if (!started && (list.flags & kKeyedFilePaths) != 0) started = BootKeyedFilePaths(list);
  }
  ShowPagesAfterBoot();
  // Secure boot refusing an unsigned file is the usual cause: say how to launch it.
  if (!started) AskConfirm(exit_questions::kSecureBootShell, kActionReturn);
  return true;
}

}  // namespace

bool ActivateDynamicSubmenu(CONTROL_RECORD* control, ITEM_RECORD* record) {
  const VARIABLE_KEYED_RECORD* list = nullptr;
  const uint16_t entry = GetConditionVariable(control, &list);
  if (entry == kNoConditionValue || list == nullptr) return false;
  if ((list->flags & kKeyedActionList) != 0) {
    return RunDynamicListEntry(control, record, *list, entry);
  }
  if ((list->flags & (kKeyedFirmwareFile | kKeyedFilePaths)) != 0) return BootDynamicFile(*list);
  return false;
}

void ShowPage(ITEM_NODE* page_node, PAGE_RECORD* page) {
  if (page_node == nullptr || page_node->record == kNoRecord) return;
  SetCurrentPageIndex(page_node->record->page_number);
  SetReturnWindow(page_node, page_node->record);
  RefreshPageControls(page_node->first_child, 0);
  RebuildPageOnVisibility(page_node, page);
  ITEM_RECORD* focus = page_node->record;
  if (ITEM_NODE* strip = FindNodeByOwnId(gMainPagesRoot, kFrameTabStrip)) {
    for (ITEM_NODE* tab = strip->first_child; tab != nullptr; tab = tab->next) {
      const auto* data = static_cast<const TAB_DATA*>(tab->record->data);
      if (data != nullptr && page != nullptr && data->form_id == page->form_id) {
        focus = tab->record;
      }
    }
  }
  ShowNodeTree(page_node, focus);
}
