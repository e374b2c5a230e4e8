#include "frontend/node_refresh.h"
#include "frontend/pages/boot_priority_list.h"

#include <cstring>
#include <memory>
#include <string>

#include "browser/engine/control_conditions.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/option_list.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/text/text_measure.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/date_time_fields.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/list_popup.h"
#include "frontend/network_wizard_fields.h"
#include "frontend/node_widgets.h"
#include "frontend/ordered_list_value.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/front_page.h"
#include "frontend/pages/setup_page_builder.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/board_info.h"
#include "frontend/window_list.h"
#include "frontend/window_owners.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/framework/widget.h"
#include "gui/widgets/check_box.h"
#include "gui/widgets/edit_range.h"
#include "gui/widgets/option_list.h"
#include "post/boot/boot_options.h"
#include "uefi/ifr.h"

uint8_t gLanguageChanged = 0;
uint8_t gPathDepth = 0;

namespace {

// Variable slots with a meaning of their own here.

// View ids shared by all setup-page controls of one kind.
constexpr int32_t kOneOfValueViewId = 0x1000A;
constexpr int32_t kEditValueViewId = 0x10012;

// The value type of a list value.

// Byte offset of a statement's prompt token (after the opcode header).
constexpr UINTN kStatementPromptOffset = 2;
// Byte offset of a text statement's second text token (header, prompt, help, then it).
constexpr UINTN kTextTwoOffset = 6;

// A page with no parent has 0 or 1 there.
constexpr UINTN kNoParentPage = 1;
// The page whose title stands for the top in a limited path.
constexpr uint16_t kPathRootFormId = 10003;

constexpr uint32_t kTextTokenCodes[] = {kCodeTokenLabel, kCodeTokenButton, kCodeHoverButton,
                                        kCodeTokenText, kCodeBbsEntry};

bool IsTokenTextCode(uint32_t code) {
  for (uint32_t token_code : kTextTokenCodes) {
    if (code == token_code) return true;
  }
  return false;
}

bool HasRecord(const ITEM_NODE* node) {
  return node->record != nullptr && node->record != kNoRecord;
}

CONTROL_RECORD* ControlOf(const ITEM_RECORD* record) {
  if (record->kind == kItemSetup) {
    switch (record->code) {
      case kCodeControlTitle:
      case kCodeControlHelp:
      case kCodeControlValue:
      case kCodeControlGroup:
      case kCodeControlLink:
      case kCodeBoardValue:
        return static_cast<CONTROL_RECORD*>(record->data);
      default:
        return nullptr;
    }
  }
  if (record->kind == kItemWindow && record->code == kCodeQuickPick && record->data != nullptr) {
    return static_cast<CONTROL_RECORD**>(record->data)[1];
  }
  return nullptr;
}

const uint8_t* Opcode(const CONTROL_RECORD* control) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(control->question_opcode));
}

EFI_HII_HANDLE HandleOf(const CONTROL_RECORD* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(control->hii_handle));
}

bool IsReadOnly(const CONTROL_RECORD* control) { return (control->flags & kControlReadOnly) != 0; }

// A text as a value: its pool copy and its size with the terminator.
void* TextValue(CHAR16* text, uint32_t* size) {
  if (text == nullptr) return nullptr;
  *size = static_cast<uint32_t>((std::char_traits<char16_t>::length(text) + 1) * sizeof(CHAR16));
  return text;
}

}  // namespace

void* CopyText(const CHAR16* text, uint32_t* size) {
  if (text == nullptr) return nullptr;
  const UINTN bytes = (std::char_traits<char16_t>::length(text) + 1) * sizeof(CHAR16);
  auto* copy = static_cast<CHAR16*>(AllocatePoolBuffer(bytes));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, bytes);
  *size = static_cast<uint32_t>(bytes);
  return copy;
}

void* NumberValue(uint64_t number, UINTN width, uint32_t* size) {
  auto* buffer = static_cast<uint8_t*>(AllocZeroedBuffer(width));
  if (buffer == nullptr) return nullptr;
  std::memcpy(buffer, &number, width < sizeof(number) ? width : sizeof(number));
  *size = static_cast<uint32_t>(width);
  return buffer;
}

void* OwnStringText(uint16_t token, uint32_t* size) {
  return TextValue(GetHiiString(gEngineHiiHandle, token, nullptr), size);
}

namespace {

// The option a one-of shows, writing a fallback into the cache when its value is not listed.
void* OneOfValue(CONTROL_RECORD* control, ITEM_RECORD* record, uint32_t* size) {
  if (!IsVisible(EvaluateControlConditions(control))) return nullptr;
  const uint8_t* op = Opcode(control);
  const UINTN width = GetStorageWidth(op);
  const UINTN offset = GetVariableOffset(control);
  if (width == 0 || width > sizeof(uint64_t)) return nullptr;
  uint64_t current = 0;
  GetSetupValue(control->variable_slot, offset, width, &current, false);

  OPTION_LIST local;
  OPTION_LIST* options = record->option_list != nullptr ? record->option_list : &local;
  if (GetOptionList(control, options) != EFI_SUCCESS || options->count == 0) return nullptr;
  const uint64_t* values = options->values.get();
  UINTN chosen = options->count;
  for (UINTN i = 0; i < options->count; ++i) {
    if (values[i] == current) {
      chosen = i;
      break;
    }
  }
  const UINTN slot = control->variable_slot;
  if (chosen == options->count) {
    if (slot == kBootOrderSlot || slot == kDriverOrderSlot) {
      chosen = 0;
    } else {
      if (control->default_count != 0) {
        uint64_t fallback = 0;
        if (GetSetupValue(slot, offset, width, &fallback, true) == EFI_SUCCESS) {
          for (UINTN i = 0; i < options->count; ++i) {
            if (values[i] != fallback) continue;
            if (SetSetupValue(slot, offset, width, &values[i]) == EFI_SUCCESS) chosen = i;
            break;
          }
        }
      }
      if (chosen == options->count) {
        UINTN smallest = 0;
        for (UINTN i = 1; i < options->count; ++i) {
          if (values[i] < values[smallest]) smallest = i;
        }
        SetSetupValue(slot, offset, width, &values[smallest]);
        chosen = smallest;
      }
    }
  }
  if (slot == kBootDeleteListSlot || slot == kDriverDeleteListSlot) chosen = 0;
  return NumberValue(chosen, sizeof(uint64_t), size);
}

void* SetupControlValue(CONTROL_RECORD* control, ITEM_RECORD* record, uint32_t* size) {
  const uint8_t* op = Opcode(control);
  switch (ControlType(control)) {
    case kControlText: {
      uint16_t token = 0;
      if (op != nullptr) std::memcpy(&token, op + kTextTwoOffset, sizeof(token));
      return TextValue(GetHiiString(HandleOf(control), token, nullptr), size);
    }
    case kControlDate:
    case kControlTime: {
      auto* time = static_cast<EFI_TIME*>(AllocZeroedBuffer(sizeof(EFI_TIME)));
      if (time == nullptr) return nullptr;
      // A clock that cannot be read shows nothing rather than a zero date.
      if (EFI_ERROR(gRuntimeServices->get_time(time, nullptr))) {
        FreePoolBuffer(time);
        return nullptr;
      }
      *size = sizeof(EFI_TIME);
      return time;
    }
    case kControlCheckbox:
    case kControlNumeric:
    case kControlString: {
      const UINTN width = GetStorageWidth(op);
      if (width == 0) return nullptr;
      auto* value = static_cast<uint8_t*>(AllocZeroedBuffer(width + sizeof(CHAR16)));
      if (value == nullptr) return nullptr;
      GetSetupValue(control->variable_slot, GetVariableOffset(control), width, value, false);
      *size = static_cast<uint32_t>(width);
      return value;
    }
    case kControlPassword: {
      // A stored password is never shown.
      const UINTN width = GetStorageWidth(op);
      if (width == 0) return nullptr;
      *size = static_cast<uint32_t>(width);
      return AllocZeroedBuffer(width);
    }
    case kControlOneOf:
      return OneOfValue(control, record, size);
    case kControlOrderedList:
      return CopyText(OrderedListText(control).c_str(), size);
    default:
      return nullptr;
  }
}

void* BootOptionNameValue(const ITEM_RECORD* record, uint32_t* size) {
  const WINDOW_ITEM_DATA* data = WindowItemData(record);
  if (data == nullptr) return nullptr;
  const BOOT_OPTION* option = FindBootOption(data->token);
  if (option == nullptr) return nullptr;
  return CopyText(GetBootOptionName(*option), size);
}

constexpr const char16_t* kFixedTexts[] = {u"Setup", u"Boot ", u"Boot Order", u"BBS Priorities"};

void SetNodeFocusable(ITEM_NODE* node, bool focusable) {
  if (node->widget != nullptr && node->type_code != kWidgetPlainView) {
    node->widget->SetFocusable(focusable);
  }
}

// The numeric display of a question: signed decimal, unsigned decimal or hexadecimal. It is read
// where the change list reads it, so that the box and the list show one value in one base; an
// opcode that is not a numeric counts as hexadecimal there too.
uint32_t NumericDisplay(const uint8_t* op) {
  if (op == nullptr || op[0] != EFI_IFR_NUMERIC_OP) return kIntegerHex;
  switch (reinterpret_cast<const EFI_IFR_NUMERIC_HEADER*>(op)->flags & EFI_IFR_DISPLAY) {
    case EFI_IFR_DISPLAY_UINT_DEC:
    case EFI_IFR_DISPLAY:
      return kIntegerDecimalUnsigned;
    case EFI_IFR_DISPLAY_UINT_HEX:
      return kIntegerHex;
    default:
      return kIntegerDecimal;
  }
}

// A live reading beside a tuning control, read only while its page is the one shown.
void* LiveBoardReading(const CONTROL_RECORD* control, const ITEM_RECORD* record, uint32_t* size) {
  if (record->form_id != gCurrentFormId || gBoardInfoProviders.get_tuning_value_text == nullptr) {
    return nullptr;
  }
  CHAR16* text = nullptr;
  if (EFI_ERROR(gBoardInfoProviders.get_tuning_value_text(control->prompt_token, record->live_kind,
                                                          &text))) {
    FreePoolBuffer(text);
    return nullptr;
  }
  return TextValue(text, size);
}

std::unique_ptr<CControlData> OptionTexts(CONTROL_RECORD* control, ITEM_RECORD* record) {
  OPTION_LIST local;
  OPTION_LIST* options = record->option_list != nullptr ? record->option_list : &local;
  if (GetOptionList(control, options) != EFI_SUCCESS) return nullptr;
  auto list = std::make_unique<COptionList>();
  for (UINTN i = 0; i < options->count; ++i) {
    CHAR16* text = GetHiiString(options->handle, options->tokens.get()[i], nullptr);
    list->options.push_back({kValueText, text != nullptr ? text : u""});
    FreePoolBuffer(text);
  }
  return list;
}

// A selector's options from its window's record: texts of the driver's package, or the
// window's own texts.
std::unique_ptr<CControlData> SelectorOptions(const WINDOW_SELECTOR_DATA& selector) {
  auto list = std::make_unique<COptionList>();
  auto own_string = [](uint16_t token) {
    const PoolPtr<CHAR16> text(GetHiiString(gEngineHiiHandle, token, nullptr));
    return std::u16string(text != nullptr ? text.get() : u"");
  };
  if (selector.title_token != 0) {
    list->has_fixed_text = true;
    list->fixed_text = own_string(selector.title_token);
  } else if (selector.tokens == nullptr && selector.title != nullptr) {
    list->has_fixed_text = true;
    list->fixed_text = selector.title;
  }
  for (UINTN i = 0; i < selector.option_count; ++i) {
    if (selector.tokens != nullptr) {
      list->options.push_back({kValueText, own_string(selector.tokens[i])});
    } else if (selector.texts != nullptr) {
      const CHAR16* text = selector.texts[i];
      list->options.push_back({kValueText, text != nullptr ? text : u""});
    }
  }
  return list;
}

// A setup page's switch names its halves in the language shown, read again at every refresh so
// that a change of language reaches it.
void ShowSwitchLabels(CCheckBox* box) {
  const PoolPtr<CHAR16> on(GetHiiString(gEngineHiiHandle, kStrSwitchOn, nullptr));
  const PoolPtr<CHAR16> off(GetHiiString(gEngineHiiHandle, kStrSwitchOff, nullptr));
  box->SetLabelTexts(on.get(), off.get());
}

}  // namespace

bool IsCheckOnlyControl(const CONTROL_RECORD* control) {
  switch (control->control_type & kControlTypeMask) {
    case kControlInconsistentIf:
    case kControlInconsistentIfWalking:
    case kControlNoSubmitIf:
    case kControlRule:
      return true;
    default:
      return false;
  }
}

uint8_t ComputeItemState(ITEM_RECORD* record) {
  if (record == nullptr || record == kNoRecord) return kItemNormal;
  CONTROL_RECORD* control = ControlOf(record);
  if (control == nullptr) return kItemNormal;
  if (record->code == kCodeControlGroup && IsCheckOnlyControl(control)) return kItemHidden;
  // The engine's 2 (disabled) hides like a suppression.
  constexpr uint8_t kConditionDisabled = 2;
  const uint8_t condition = EvaluateControlConditions(control);
  switch (condition) {
    case kConditionSuppressed:
    case kConditionDisabled:
      return kItemHidden;
    case kConditionGrayedOut:
      return kItemDisabled;
    case kConditionShown:
      return record->kind == kItemSetup && IsReadOnly(control) ? kItemDisabled : kItemNormal;
    default:
      return kItemNormal;
  }
}

void* ComputeNodeText(ITEM_RECORD* record, uint32_t* size) {
  if (record == nullptr || record == kNoRecord || size == nullptr) return nullptr;
  *size = 0;
  gPathDepth = 0;
  if (record->kind == kItemSetup) {
    auto* control = static_cast<CONTROL_RECORD*>(record->data);
    if (control == nullptr) return nullptr;
    switch (record->code) {
      case kCodeControlTitle:
      case kCodeControlLink: {
        const uint8_t* op = Opcode(control);
        uint16_t token = 0;
        switch (ControlType(control)) {
          case kControlSubtitle:
            token = GetTitleToken(op);
            break;
          case kControlText:
            // A text statement's prompt, which the question accessors do not read.
            if (op != nullptr) std::memcpy(&token, op + kStatementPromptOffset, sizeof(token));
            break;
          default:
            token = GetPromptToken(op);
            break;
        }
        return TextValue(GetHiiString(HandleOf(control), token, nullptr), size);
      }
      case kCodeControlHelp: {
        const uint16_t token = GetHelpToken(Opcode(control));
        if (token == 0 || token == 0xFFFF) return nullptr;
        return TextValue(GetHiiString(HandleOf(control), token, nullptr), size);
      }
      case kCodeControlValue:
        return SetupControlValue(control, record, size);
      case kCodeBoardValue:
        return LiveBoardReading(control, record, size);
      default:
        return nullptr;
    }
  }
  if (record->kind == kItemTokenPair) {
    const auto* tokens = static_cast<const uint8_t*>(record->data);
    if (tokens == nullptr) return nullptr;
    uint16_t first = 0, second = 0;
    std::memcpy(&first, tokens + 2, sizeof(first));
    std::memcpy(&second, tokens + 16, sizeof(second));
    return OwnStringText(second != 0 ? second : first, size);
  }
  const uint32_t code = record->code;
  if (const WINDOW_CODES* owner = FindWindowCodes(code))
    return owner->window()->TextOf(*record, size);
  if (IsTokenTextCode(code)) {
    const WINDOW_ITEM_DATA* data = WindowItemData(record);
    return data != nullptr ? OwnStringText(data->token, size) : nullptr;
  }
  switch (code) {
    case kCodeWindowList:
    case kCodeDriveList:
      return CopyText(u"", size);
    case kCodeBootPriority:
      return IsBootOrderPopupList(record) ? BootOrderPopupValue(size) : BootPriorityListValue(size);
    case kCodeBootOptionName:
      return BootOptionNameValue(record, size);
    case kCodeTextSetup:
    case kCodeTextBoot:
    case kCodeTextBootOrder:
    case kCodeTextBbsPriorities:
      return CopyText(kFixedTexts[code - kCodeTextSetup], size);
    case kCodeUncomputed:
    case kCodeFixedText:
      return nullptr;
    case kCodePagePath: {
      const auto* page_index = static_cast<const uint16_t*>(record->data);
      return page_index != nullptr ? TextValue(BuildPagePath(*page_index), size) : nullptr;
    }
    case kCodePageTitleLink: {
      // A tab, or another title that names a page by form id and form set.
      const auto* tab = static_cast<const TAB_DATA*>(record->data);
      if (tab == nullptr) return nullptr;
      const PAGE_RECORD* page = FindPageByFormSet({tab->form_id, tab->formset});
      if (page == nullptr) return nullptr;
      return TextValue(GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(page->hii_handle),
                                    page->title_token, nullptr),
                       size);
    }
    case kCodeSharedProgressText:
      // Its windows fill this item themselves.
      return nullptr;
    case kCodeQxSelector: {
      const WINDOW_SELECTOR_DATA* selector = SelectorData(record);
      return selector != nullptr ? NumberValue(selector->current, sizeof(uint64_t), size) : nullptr;
    }
    case kCodeZFanSelector:
    case kCodeQxSelector2: {
      const WINDOW_SELECTOR_DATA* selector = SelectorData(record);
      return selector != nullptr ? NumberValue(selector->state, sizeof(uint8_t), size) : nullptr;
    }
    default:
      return OwnStringText(static_cast<uint16_t>(code & 0xFFFF), size);
  }
}

CHAR16* BuildPagePath(UINTN page_index) {
  if (page_index == 0) return nullptr;
  PAGE_RECORD* page = nullptr;
  if (GetPageRecord(page_index, &page) != EFI_SUCCESS) return nullptr;
  std::u16string path;
  const UINTN parent = page->parent_page;
  const bool limited = gPathLimit.active;
  if (parent != 0 && parent != kNoParentPage) {
    ++gPathDepth;
    CHAR16* parent_path = BuildPagePath(parent);
    if (limited && gPathLimit.limit < gPathDepth) {
      --gPathDepth;
      return parent_path;
    }
    if (parent_path != nullptr) path = parent_path;
    FreePoolBuffer(parent_path);
    path += u'\\';
  }
  uint16_t title = page->title_token;
  EFI_HII_HANDLE handle =
      reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(page->hii_handle));
  if ((parent == 0 || parent == kNoParentPage) && limited) {
    for (UINTN i = 0; GetPageRecord(i, &page) == EFI_SUCCESS; ++i) {
      if (page->form_id != kPathRootFormId) continue;
      title = page->title_token;
      handle = reinterpret_cast<EFI_HII_HANDLE>(static_cast<uintptr_t>(page->hii_handle));
      break;
    }
  }
  CHAR16* text = GetHiiString(handle, title, nullptr);
  if (text != nullptr) path += text;
  FreePoolBuffer(text);
  uint32_t size = 0;
  return static_cast<CHAR16*>(CopyText(path.c_str(), &size));
}

void RefreshNodeState(ITEM_NODE* node) {
  if (node == nullptr) return;
  const uint8_t state = HasRecord(node) ? ComputeItemState(node->record) : kItemNormal;
  if (HasRecord(node)) node->record->state = state;
  if (node->widget == nullptr || node->type_code == kWidgetPlainView) return;
  node->widget->SetState(state);
  node->widget->RegisterFocusable();
}

void RefreshNodeValue(ITEM_NODE* node) {
  if (node == nullptr || node->value_type == 0) return;
  if (node->widget == nullptr || node->type_code == kWidgetPlainView) return;
  if (node->type_code == kWidgetCheckBox && HasRecord(node) && node->record->kind == kItemSetup) {
    ShowSwitchLabels(static_cast<CCheckBox*>(node->widget));
  }
  uint32_t size = 0;
  void* value = HasRecord(node) ? ComputeNodeText(node->record, &size) : nullptr;
  if (value == nullptr && HasRecord(node) && node->record->text != nullptr) {
    // Items that their window fills keep what the window stored last.
    node->widget->SetValueType(static_cast<uint32_t>(node->value_type));
    node->widget->SetValue(node->record->text, node->record->text_size);
    return;
  }
  node->widget->SetValueType(static_cast<uint32_t>(node->value_type));
  node->widget->SetValue(value, size);
  FreePoolBuffer(value);
}

void RefreshNodeFocusable(ITEM_NODE* node) {
  if (node == nullptr || !HasRecord(node)) return;
  const ITEM_RECORD* record = node->record;
  bool focusable = false;
  if (record->kind == kItemWindow) {
    switch (node->type_code) {
      case kWidgetButton:
      case kWidgetCheckBox:
      case kWidgetListBox:
      case kWidgetEditBox:
      case kWidgetOptionSelector:
      case kWidgetListItemLabel:
      case kWidgetClock:
      case kWidgetIconButton:
      case kWidgetToggleButton:
      case kWidgetTreeNode:
        focusable = true;
        break;
      default:
        break;
    }
    if (record->code == kCodeFixedText || record->code == kCodeQxItem) focusable = false;
  } else if (record->kind == kItemSetup) {
    const auto* control = static_cast<const CONTROL_RECORD*>(record->data);
    if (control != nullptr) {
      const uint16_t type = ControlType(control);
      switch (record->code) {
        case kCodeControlTitle:
          // A reset button's row is its title alone, so the title takes the press.
          focusable =
              !IsReadOnly(control) && (type == kControlSubmenu || type == kControlPassword ||
                                       type == kControlAction || type == kControlResetButton);
          break;
        case kCodeControlValue:
          // A date or time opens its editor on Enter, so the keys and the pointer must reach it.
          focusable = !(IsReadOnly(control) || type == kControlText || type == kControlSubtitle ||
                        type == kControlAction);
          break;
        case kCodeControlLink:
          focusable = true;
          break;
        default:
          break;
      }
    }
  }
  SetNodeFocusable(node, focusable);
}

std::unique_ptr<CControlData> BuildNumericItem(ITEM_NODE* node) {
  if (node == nullptr || !HasRecord(node)) return nullptr;
  ITEM_RECORD* record = node->record;
  if (record->kind == kItemSetup) {
    auto* control = static_cast<CONTROL_RECORD*>(record->data);
    if (control == nullptr) return nullptr;
    const uint8_t* op = Opcode(control);
    const uint16_t type = ControlType(control);
    if (record->code == kCodeControlValue && type == kControlOneOf) {
      return OptionTexts(control, record);
    }
    if (record->code == kCodeControlValue && type == kControlNumeric) {
      const UINTN width = GetStorageWidth(op);
      if (width != 1 && width != 2 && width != 4 && width != 8) return nullptr;
      // The full step and range: a narrower field would cut 256 to 0 for a 2-byte number.
      return std::make_unique<CEditRange>(static_cast<int64_t>(GetMinimum(op)),
                                          static_cast<int64_t>(GetMaximum(op)),
                                          static_cast<int64_t>(GetStep(op)), NumericDisplay(op));
    }
    if ((record->code == kCodeControlValue &&
         (type == kControlPassword || type == kControlString)) ||
        (record->code == kCodeControlTitle && type == kControlPassword)) {
      return std::make_unique<CEditRange>(static_cast<int64_t>(GetMinimum(op)),
                                          static_cast<int64_t>(GetMaximum(op)), 0, kIntegerDecimal);
    }
  }
  // The network wizard's fields: text lengths, and octets within their limits (a first octet
  // keeps to a unicast class).
  if (record->kind == kItemWindow) {
    if (record->code == kCodeWizardText1 || record->code == kCodeWizardText2) {
      return std::make_unique<CEditRange>(0, kWizardTextCharacters, 0, kIntegerDecimal);
    }
    if (record->code >= kCodeWizardAddressFirst &&
        record->code < kCodeWizardAddressFirst + kFixedIpFieldCount) {
      return std::make_unique<CEditRange>(
          0, FixedIpFieldLimit(record->code - kCodeWizardAddressFirst), 1, kIntegerDecimal);
    }
    int64_t minimum = 0;
    int64_t maximum = 0;
    if (DateTimeFieldRange(gDateTimeDialogTime, record->code, &minimum, &maximum)) {
      return std::make_unique<CEditRange>(minimum, maximum, 1, kIntegerDecimal);
    }
  }
  // Lists whose rows their windows supply.
  if (record->kind == kItemWindow && node->control_data_kind == kControlDataOptionList) {
    if (node->own_id == kListPopupListId && IsListPopupList(record)) return BuildListPopupData();
    if (record->code == kCodeWindowList || record->code == kCodeDriveList) {
      return BuildWindowListData(record);
    }
    if (record->code == kCodeQxSelector) {
      const WINDOW_SELECTOR_DATA* selector = SelectorData(record);
      return selector != nullptr ? SelectorOptions(*selector) : nullptr;
    }
  }
  return nullptr;
}

void RefreshNodeLayout(ITEM_NODE* node) {
  if (node == nullptr || node->widget == nullptr || node->type_code == kWidgetPlainView) return;
  if (node->control_data_kind != 0) {
    if (std::unique_ptr<CControlData> data = BuildNumericItem(node)) {
      node->widget->SetControlDataKind(static_cast<uint32_t>(node->control_data_kind));
      node->widget->SetControlData(std::move(data));
    }
  }
  RefreshNodeValue(node);
  RefreshNodeFocusable(node);
  RefreshNodeState(node);
}

void ApplyNodeUpdates(ITEM_NODE* root) {
  if (root == nullptr) return;
  const uint8_t level = root->update_level;
  switch (level) {
    case kUpdateState:
      RefreshNodeState(root);
      break;
    case kUpdateValue:
      RefreshNodeValue(root);
      RefreshNodeState(root);
      break;
    case kUpdateLayout:
      RefreshNodeLayout(root);
      break;
    case kUpdateRebuild: {
      CApplication* application = CApplication::GetInstance();
      if (gTreeSwitched == 0) application->ClearFocusLists();
      application->ResetPointerHover();
      DestroyNodeWidgets(root);
      CreateNodeWidgets(root);
      BindOrRefreshNodeTree(root, kBind);
      BindOrRefreshNodeTree(root, kRefreshLayout);
      break;
    }
    default:
      break;
  }
  root->update_level = kUpdateNone;
  if (level == kUpdateRebuild) return;
  if (level == kUpdateNone && gTreeSwitched != 0 && root->widget != nullptr &&
      root->type_code != kWidgetPlainView) {
    root->widget->RegisterFocusable();
  }
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    ApplyNodeUpdates(child);
  }
}

void RefreshNodeValues(ITEM_NODE* root) {
  if (root == nullptr) return;
  if (root->control_data_kind != 0 || root->type_code == kWidgetFlow) {
    RaiseUpdateLevel(root, kUpdateLayout);
  }
  if (root->type_code == kWidgetSetupPageContainer) RaiseUpdateLevel(root, kUpdateState);
  if (root->value_type != 0 && HasRecord(root)) {
    uint32_t size = 0;
    void* text = ComputeNodeText(root->record, &size);
    if (text != nullptr && size != 0) {
      FreePoolBuffer(root->record->text);
      root->record->text = text;
      root->record->text_size = size;
      RaiseUpdateLevel(root, kUpdateValue);
    } else {
      FreePoolBuffer(text);
    }
  }
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    RefreshNodeValues(child);
  }
}

void RefreshControlGroup(ITEM_NODE* group, UINTN with_titles) {
  if (group == nullptr || !HasRecord(group) || group->record->code != kCodeControlGroup) return;
  const uint8_t state = ComputeItemState(group->record);
  if (state != group->record->state) {
    group->record->state = state;
    if (group->update_level == kUpdateNone) group->update_level = kUpdateState;
  }
  for (ITEM_NODE* child = group->first_child; child != nullptr; child = child->next) {
    if (!HasRecord(child)) continue;
    ITEM_RECORD* record = child->record;
    if (record->state != state) {
      record->state = state;
      if (child->update_level == kUpdateNone) child->update_level = kUpdateState;
    }
    const bool value_child = record->code == kCodeControlValue;
    if (!value_child && !(with_titles != 0 && record->code == kCodeControlTitle)) continue;
    uint32_t size = 0;
    void* text = ComputeNodeText(record, &size);
    const bool same = text != nullptr && record->text != nullptr && size == record->text_size &&
                      std::memcmp(text, record->text, size) == 0;
    if (text != nullptr && !same) {
      FreePoolBuffer(record->text);
      record->text = text;
      record->text_size = size;
      RaiseUpdateLevel(child, kUpdateValue);
      continue;
    }
    FreePoolBuffer(text);
    // The option texts may have changed even when the value did not.
    if (same && value_child && child->view_id == kOneOfValueViewId) {
      RaiseUpdateLevel(child, kUpdateLayout);
    }
  }
}

ITEM_NODE* FindControlContainer(ITEM_NODE* node) {
  if (node == nullptr) return nullptr;
  if (HasRecord(node) && node->record->code == kCodePageControls) return node;
  for (ITEM_NODE* child = node->first_child; child != nullptr; child = child->next) {
    ITEM_NODE* found = FindControlContainer(child);
    if (found == nullptr) continue;
    CView* view = NodeView(found);
    if (found->widget == nullptr || view == nullptr || view->IsVisible()) return found;
  }
  return nullptr;
}

void RefreshPageControls(ITEM_NODE* node, UINTN flag) {
  if (node == nullptr) return;
  if (HasRecord(node) && node->record->code == kCodePage) node = FindControlContainer(node);
  if (node == nullptr || !HasRecord(node) || node->record->kind != kItemSetup) return;
  for (ITEM_NODE* child = node->first_child; child != nullptr; child = child->next) {
    RefreshControlGroup(child, 1);
  }
}

void MarkOneOfValuesForLayout(ITEM_NODE* root) {
  if (root == nullptr) return;
  if (root->control_data_kind != 0 && root->view_id == kOneOfValueViewId) {
    RaiseUpdateLevel(root, kUpdateLayout);
  }
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    MarkOneOfValuesForLayout(child);
  }
}

void MarkEditValuesForLayout(ITEM_NODE* root) {
  if (root == nullptr) return;
  if (root->control_data_kind != 0 && root->view_id == kEditValueViewId) {
    RaiseUpdateLevel(root, kUpdateLayout);
    RaiseUpdateLevel(root->parent, kUpdateValue);
  }
  for (ITEM_NODE* child = root->first_child; child != nullptr; child = child->next) {
    MarkEditValuesForLayout(child);
  }
}

void RefreshSharedWindows() {
  for (ITEM_NODE* tree : {gFrontPageTree, gBootOrderPopupTree, gBbsPopupTree}) {
    if (tree != nullptr && tree->widget != nullptr) RefreshNodeValues(tree);
  }
  RefreshSetupTrees();
  // The focused row's help stays where it is, so it is read again in the language now in use.
  RefreshControlHelp();
}

void RefreshCurrentPage() {
  if (gLanguageChanged != 0) {
    RefreshSharedWindows();
    gLanguageChanged = 0;
  } else if (ReturnWindow() != nullptr && ReturnWindow() == gMainPagesRoot) {
    RefreshPageControls(gCurrentPageNode, 0);
  } else if (ReturnWindow() != nullptr) {
    RefreshPageControls(ReturnWindow()->first_child, 0);
  }
  ApplyNodeUpdates(ReturnWindow());
}
