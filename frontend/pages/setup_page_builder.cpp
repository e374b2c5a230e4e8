#include "frontend/pages/setup_page_builder.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "browser/engine/condition_lookup.h"
#include "browser/engine/config_actions.h"
#include "browser/engine/control_callbacks.h"
#include "browser/engine/control_conditions.h"
#include "browser/engine/front_end_services.h"
#include "browser/engine/hii_string.h"
#include "browser/engine/ifr_accessors.h"
#include "browser/engine/ifr_opcode.h"
#include "browser/engine/language_list.h"
#include "browser/engine/option_list.h"
#include "browser/engine/registration_state.h"
#include "browser/engine/run_time_options.h"
#include "browser/engine/setup_data.h"
#include "browser/engine/value_refresh.h"
#include "browser/lib/pool.h"
#include "browser/lib/wide_string.h"
#include "browser/variables/drive_security.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/item_events.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/setup_page_layout.h"
#include "frontend/pointer_device_source.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/root_element.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/cursor_window.h"
#include "gui/widgets/timed_refresh.h"
#include "post/boot/boot_options.h"
#include "post/health/driver_health.h"
#include "post/security/hdd_security.h"
#include "uefi/device_path.h"
#include "uefi/global_variable.h"
#include "uefi/ifr.h"

uint8_t gPageRebuilt = 0;
uint8_t gDeleteListPage = 0;

namespace {

// Where a question header's variable offset lies in its opcode.
constexpr size_t kQuestionVarOffsetAt = 2 + offsetof(EFI_IFR_QUESTION_HEADER, var_store_info);
// Where an equality's compared values lie.
constexpr size_t kEqIdValValueAt = 4;
constexpr size_t kEqIdValListFirstAt = 6;
// The question id with which a list asks its driver to refresh it.
constexpr EFI_QUESTION_ID kRefreshListQuestion = 0xFFFE;
constexpr CHAR16 kLanguageCodesName[] = u"PlatformLangCodes";

// Marks a control record that the page builder made as a clone: its group node owns it.

// A driver-page table entry in variable slot 4: the HII handle, prompt and help of one page.
struct DRIVER_PAGE_ENTRY {
  uint64_t hii_handle;
  uint16_t prompt_token;
  uint16_t help_token;
};
static_assert(sizeof(DRIVER_PAGE_ENTRY) == 12 + 4);
constexpr size_t kDriverPageEntryBytes = 12;

const uint8_t* QuestionOp(const CONTROL_RECORD* control) {
  return reinterpret_cast<const uint8_t*>(control->question_opcode);
}
const uint8_t* ConditionOp(const CONTROL_RECORD* control) {
  return reinterpret_cast<const uint8_t*>(control->condition_opcode);
}
EFI_HII_HANDLE HandleOf(const CONTROL_RECORD* control) {
  return reinterpret_cast<EFI_HII_HANDLE>(control->hii_handle);
}
bool IsSubtitleOpcode(const CONTROL_RECORD* control) {
  const uint8_t* op = QuestionOp(control);
  return op != nullptr && IfrOpCode(op) == EFI_IFR_SUBTITLE_OP;
}

// The value type and control-data kind of a numeric question by its width and display.
struct NUMERIC_KINDS {
  int32_t value_type;
  int32_t control_data_kind;
};
bool NumericKinds(const CONTROL_RECORD* control, NUMERIC_KINDS* kinds) {
  const uint8_t* op = QuestionOp(control);
  const UINTN width = GetStorageWidth(op);
  int index;
  switch (width) {
    case 1:
      index = 0;
      break;
    case 2:
      index = 1;
      break;
    case 4:
      index = 2;
      break;
    case 8:
      index = 3;
      break;
    default:
      return false;
  }
  // Flags follow the question header; an opcode that is not a numeric counts as hexadecimal.
  constexpr size_t kNumericFlagsAt = 2 + sizeof(EFI_IFR_QUESTION_HEADER);
  const bool is_numeric = op != nullptr && IfrOpCode(op) == EFI_IFR_NUMERIC_OP;
  const uint8_t display =
      is_numeric ? (IfrU8(op, kNumericFlagsAt) & EFI_IFR_DISPLAY) : EFI_IFR_DISPLAY_UINT_HEX;
  if (display == EFI_IFR_DISPLAY_INT_DEC) {
    kinds->value_type = kValueSigned8 + index;
    kinds->control_data_kind = 204 + index;
  } else {
    kinds->value_type = kValueUnsigned8 + index;
    kinds->control_data_kind = 208 + index;
  }
  return true;
}

}  // namespace

void GetControlWidgetType(ITEM_NODE* node, const CONTROL_RECORD* control) {
  struct MAPPING {
    int32_t value_type, kind, widget, view;
    bool callback;
  };
  MAPPING m;
  switch (ControlType(control)) {
    case kControlSubmenu:
    case kControlAction:
    case kControlResetButton:
      m = {kValueText, 201, kWidgetLabel, kStyleButtonTitle, true};
      break;
    case kControlLabel:
      m = {kValueText, 201, kWidgetLabel, kStylePlainTitle, false};
      break;
    case kControlText:
      m = {kValueText, 0, kWidgetLabel, kStyleTextValue, false};
      break;
    // A date or time reports its editor's opening, closing and Set: the clock is set from it.
    case kControlDate:
      m = {kValueDate, 201, kWidgetDate, kStyleDateValue, true};
      break;
    case kControlTime:
      m = {kValueTime, 201, kWidgetTime, kStyleTimeValue, true};
      break;
    case kControlOneOf:
      m = {kValueOption, 202, kWidgetOptionSelector, kStyleOneOfValue, true};
      break;
    case kControlCheckbox:
      m = {kValueBoolean, 0, kWidgetCheckBox, kStyleCheckBoxValue, true};
      break;
    case kControlNumeric: {
      NUMERIC_KINDS kinds;
      if (NumericKinds(control, &kinds)) {
        node->value_type = kinds.value_type;
        node->control_data_kind = kinds.control_data_kind;
      }
      node->type_code = kWidgetEditBox;
      node->view_id = kStyleEditValue;
      node->callback_flag = 1;
      return;
    }
    case kControlPassword:
      m = {kValueEntryText, 201, kWidgetEditBox, kStylePasswordValue, true};
      break;
    case kControlString:
      m = {kValueText, 201, kWidgetEditBox, kStyleEditValue, true};
      break;
    // An ordered list shows its entries in their order; choosing one puts it first.
    case kControlOrderedList:
      m = {kValueText, 201, kWidgetButton, kStyleOrderValue, true};
      break;
    default:
      return;
  }
  node->value_type = m.value_type;
  node->control_data_kind = m.kind;
  node->type_code = m.widget;
  node->view_id = m.view;
  node->callback_flag = m.callback ? 1 : 0;
  if (ControlType(control) == kControlOneOf || ControlType(control) == kControlCheckbox) {
    RaiseUpdateLevel(node, kUpdateLayout);
  }
  if (ControlType(control) == kControlOneOf && node->record != kNoRecord) {
    BuildOptionList(node->record);
  }
}

EFI_STATUS BuildOptionList(ITEM_RECORD* record) {
  if (record == nullptr || record == kNoRecord || record->data == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (record->option_list == nullptr) {
    void* memory = AllocZeroedBuffer(sizeof(OPTION_LIST));
    if (memory == nullptr) return EFI_OUT_OF_RESOURCES;
    record->option_list = new (memory) OPTION_LIST();
  }
  return GetOptionList(static_cast<const CONTROL_RECORD*>(record->data), record->option_list);
}

void FreeSetupItemRecord(ITEM_RECORD* record) {
  if (record == nullptr || record == kNoRecord) return;
  // A window item of the pages owns its data (a path, a back button, a panel token).
  if (record->kind == kItemWindow) FreePoolBuffer(record->data);
  if (record->option_list != nullptr) {
    record->option_list->~OPTION_LIST();
    FreePoolBuffer(record->option_list);
  }
  if (record->text != nullptr) FreePoolBuffer(record->text);
  FreePoolBuffer(record);
}

ITEM_NODE* NewSetupNode(uint32_t code, void* data, int32_t view_id, int32_t type_code) {
  auto* node = static_cast<ITEM_NODE*>(AllocZeroedBuffer(sizeof(ITEM_NODE)));
  auto* record = static_cast<ITEM_RECORD*>(AllocZeroedBuffer(sizeof(ITEM_RECORD)));
  if (node == nullptr || record == nullptr) {
    if (node != nullptr) FreePoolBuffer(node);
    if (record != nullptr) FreePoolBuffer(record);
    return nullptr;
  }
  record->kind = kItemSetup;
  record->code = code;
  record->data = data;
  node->record = record;
  node->view_id = view_id;
  node->type_code = type_code;
  node->update_level = kUpdateLayout;
  return node;
}

ITEM_NODE* CreateControlItems(ITEM_NODE* container, CONTROL_RECORD* control) {
  ITEM_NODE* group = NewSetupNode(kCodeControlGroup, control, kStyleRow, kWidgetFlow);
  if (group == nullptr) return nullptr;
  group->callback_flag = 1;
  group->record->help_callback = ShowControlHelp;
  AppendChildNode(container, group);

  const uint16_t type = ControlType(control);
  int32_t title_view = kStylePlainTitle;
  int32_t title_widget = kWidgetLabel;
  if (type == kControlSubmenu) {
    title_view = kStyleButtonTitle;
    title_widget = kWidgetButton;
  } else if (IsSubtitleOpcode(control)) {
    title_view = kStyleSubtitleOpcode;
  } else if (type == kControlText) {
    title_view = kStyleTextTitle;
  } else if (type == kControlCheckbox) {
    title_view = kStyleCheckBoxTitle;
  } else if (type == kControlOneOf) {
    title_view = kStyleOneOfTitle;
  }
  ITEM_NODE* title = NewSetupNode(kCodeControlTitle, control, title_view, title_widget);
  if (title == nullptr) return group;
  title->value_type = kValueText;
  title->control_data_kind = 201;
  title->callback_flag = type == kControlSubmenu ? 1 : 0;
  AppendChildNode(group, title);
  if (IsSubtitleOpcode(control) || type == kControlSubmenu) return group;

  ITEM_NODE* value = NewSetupNode(kCodeControlValue, control, 0, 0);
  if (value == nullptr) return group;
  GetControlWidgetType(value, control);
  AppendChildNode(group, value);
  return group;
}

// ---- Dynamic lists ---------------------------------------------------------------------------

namespace {

// The variable slot of the question that the template's condition compares.
UINTN ConditionSlot(const CONTROL_RECORD* control) { return FindConditionQuestion(control); }

// Other drivers' form sets, as the list of driver pages shows them: the first page of each
// handle that the engine parsed outside setup's own form set.
bool IsDriverTopPage(UINTN index, const PAGE_RECORD* page) {
  if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn ||
      (page->flags & kPageDynamic) == 0) {
    return false;
  }
  for (UINTN earlier = 0; earlier < index; ++earlier) {
    PAGE_RECORD* other = nullptr;
    if (GetPageRecord(earlier, &other) != EFI_SUCCESS) break;
    if (other->hii_handle == page->hii_handle) return false;
  }
  return true;
}

// The entry-th driver page, or null; *count takes how many there are.
PAGE_RECORD* DriverTopPage(UINTN entry, UINTN* count) {
  PAGE_RECORD* found = nullptr;
  UINTN seen = 0;
  for (UINTN index = 0;; ++index) {
    PAGE_RECORD* page = nullptr;
    if (GetPageRecord(index, &page) != EFI_SUCCESS) break;
    if (!IsDriverTopPage(index, page)) continue;
    if (seen++ == entry) found = page;
  }
  if (count != nullptr) *count = seen;
  return found;
}

// A hard-disk group of this description holds the USB drives.
constexpr std::u16string_view kUsbGroupDescription = u"USB";

// The title of the priorities of the entry-th legacy group (the legacy options that are not
// hidden), by the device type of its BBS node: a copy of the product's text, or null.
CHAR16* BbsPriorityTitle(UINTN entry) {
  UINTN visible = 0;
  for (UINTN i = 0; i < gBootOptionCount; ++i) {
    const BOOT_OPTION& option = gBootOptions[i];
    if ((option.attributes & LOAD_OPTION_HIDDEN) != 0 || !IsLegacyBootOption(option)) continue;
    if (visible++ != entry) continue;
    BBS_BBS_DEVICE_PATH node = {};
    if (option.device_path_size >= sizeof(node)) {
      std::memcpy(&node, option.device_path, sizeof(node));
    }
    EFI_STRING_ID token = kStrBbsOtherPriorities;
    switch (node.device_type) {
      case BBS_TYPE_FLOPPY:
        token = kStrBbsFloppyPriorities;
        break;
      case BBS_TYPE_HARDDRIVE:
        token = option.description != nullptr &&
                        std::u16string_view(option.description) == kUsbGroupDescription
                    ? kStrBbsUsbPriorities
                    : kStrBbsHardDrivePriorities;
        break;
      case BBS_TYPE_CDROM:
        token = kStrBbsCdDvdPriorities;
        break;
      case BBS_TYPE_PCMCIA:
        token = kStrBbsPcmciaPriorities;
        break;
      case BBS_TYPE_USB:
        token = kStrBbsUsbPriorities;
        break;
      case BBS_TYPE_EMBEDDED_NETWORK:
        token = kStrBbsNetworkPriorities;
        break;
      case BBS_TYPE_BEV:
        token = kStrBbsBevPriorities;
        break;
      default:
        break;
    }
    return GetHiiString(gEngineHiiHandle, token, nullptr);
  }
  return nullptr;
}

// The number of entries of the list whose variable is in `slot`. No driver keeps the count of
// the driver pages, of the drivers that report their health or of the chosen one's controllers:
// they are counted here.
uint16_t ListEntryCount(UINTN slot, const VARIABLE_KEYED_RECORD* list) {
  const auto counted = [](UINTN count) {
    return static_cast<uint16_t>(std::min<UINTN>(count, UINT16_MAX));
  };
  if (list->code == kKeyedDriverPages) {
    UINTN pages = 0;
    DriverTopPage(0, &pages);
    return counted(pages);
  }
  if (list->code == kKeyedDriverHealth) return counted(CountHealthDrivers());
  if (list->code == kKeyedDriverHealthEntry) return counted(CountDriverHealthNodes());
  const VARIABLE_RECORD* variable = GetVariableRecord(slot);
  if (variable == nullptr) return 0;
  if (std::memcmp(variable->name, kLanguageCodesName, sizeof(kLanguageCodesName)) == 0) return 1;
  uint16_t count = 0;
  if (GetSetupValue(slot, 0, sizeof(count), &count, false) != EFI_SUCCESS) return 0;
  return count;
}

// The lists whose count the cache takes (see BuildControlItem), by their counting slot. A cache
// built again from the stores, when changes are discarded or defaults loaded, has lost them.
struct COUNTED_LIST {
  UINTN slot;
  uint16_t count;
};
std::vector<COUNTED_LIST> gCountedLists;

void KeepListCount(UINTN slot, uint16_t count) {
  SetSetupValueQuiet(slot, 0, sizeof(count), &count);
  for (COUNTED_LIST& list : gCountedLists) {
    if (list.slot == slot) {
      list.count = count;
      return;
    }
  }
  gCountedLists.push_back({slot, count});
}

// The clones that this builder made and has not freed. A page node may still point at a control
// of tables that a form set's reparse has freed since, so whether a pointer is a clone is told
// from this list, never from the memory it points at.
std::vector<const CONTROL_RECORD*> gLiveClones;

bool IsLiveClone(const void* control) {
  return control != nullptr &&
         std::find(gLiveClones.begin(), gLiveClones.end(), control) != gLiveClones.end();
}

void FreeClone(CONTROL_RECORD* clone) {
  const auto found = std::find(gLiveClones.begin(), gLiveClones.end(), clone);
  if (found != gLiveClones.end()) gLiveClones.erase(found);
  if (clone != nullptr) ForgetIfrArea(reinterpret_cast<uint8_t*>(clone) + clone->Size());
  FreePoolBuffer(clone);
}

// A clone of the template: its record header and the opcodes from its first condition through
// the end of its question's scope and of the conditions' scope, in one pool block; the record's
// pointers lead into the copy.
CONTROL_RECORD* CloneTemplate(const CONTROL_RECORD* control) {
  const uint8_t* question = QuestionOp(control);
  if (question == nullptr) return nullptr;
  const uint8_t* first = ConditionOp(control) != nullptr ? ConditionOp(control) : question;
  if (first > question) return nullptr;
  const size_t scope = IfrScopeLength(question, IfrAreaEnd(question));
  const size_t question_bytes = scope != 0 ? scope : IfrLength(question);
  size_t opcode_bytes = static_cast<size_t>(question - first) + question_bytes;
  // The conditions' own scope closes after the question: the clone keeps it whole.
  if (first != question)
    opcode_bytes = std::max(opcode_bytes, IfrScopeLength(first, IfrAreaEnd(first)));
  const size_t record_bytes = control->Size();
  auto* clone = static_cast<CONTROL_RECORD*>(AllocZeroedBuffer(record_bytes + opcode_bytes));
  if (clone == nullptr) return nullptr;
  std::memcpy(clone, control, record_bytes);
  uint8_t* opcodes = reinterpret_cast<uint8_t*>(clone) + record_bytes;
  std::memcpy(opcodes, first, opcode_bytes);
  AddIfrArea(opcodes, opcode_bytes);
  clone->condition_opcode =
      ConditionOp(control) != nullptr ? reinterpret_cast<uint64_t>(opcodes) : 0;
  clone->question_opcode = reinterpret_cast<uint64_t>(opcodes + (question - first));
  gLiveClones.push_back(clone);
  return clone;
}

// Writes the entry value into the clone's condition: the template's equality compares with
// kDynamicTemplateValue; the first equality of the condition is taken when none does.
void SetCloneEntryValue(CONTROL_RECORD* clone, uint16_t value) {
  uint8_t* op = reinterpret_cast<uint8_t*>(clone->condition_opcode);
  uint8_t* question = reinterpret_cast<uint8_t*>(clone->question_opcode);
  if (op == nullptr) return;
  uint8_t* first_equality = nullptr;
  uint8_t* template_equality = nullptr;
  size_t at = 0;
  for (; op < question && IfrLength(op) != 0; op += IfrLength(op)) {
    size_t value_at;
    if (IfrOpCode(op) == EFI_IFR_EQ_ID_VAL_OP) {
      value_at = kEqIdValValueAt;
    } else if (IfrOpCode(op) == EFI_IFR_EQ_ID_VAL_LIST_OP) {
      value_at = kEqIdValListFirstAt;
    } else {
      continue;
    }
    if (value_at + 2 > IfrLength(op)) continue;
    if (first_equality == nullptr) {
      first_equality = op;
      at = value_at;
    }
    if (IfrU16(op, value_at) == kDynamicTemplateValue) {
      template_equality = op;
      at = value_at;
      break;
    }
  }
  uint8_t* target = template_equality != nullptr ? template_equality : first_equality;
  if (target != nullptr) std::memcpy(target + at, &value, sizeof(value));
}

bool IsBootListSlot(UINTN slot) { return slot == kBootManagerSlot || slot == kBootNowCountSlot; }
bool IsDeleteListSlot(uint32_t slot) {
  return slot == kBootDeleteListSlot || slot == kSecondBootDeleteListSlot ||
         slot == kSecondDriverDeleteListSlot || slot == kDriverDeleteListSlot;
}

// Whether boot (driver) option `entry` of a list exists and is hidden.
bool IsHiddenOption(UINTN list_slot, UINTN entry) {
  if (list_slot == kDriverOptionCountSlot)
    return false;  // driver options carry no hidden flag here
  const uint16_t count = CountBootListEntries();
  if (entry >= count) return false;
  return IsBootListEntryDisabled(entry, false) && GetBootListEntryName(entry) == nullptr;
}

// The numbered prompts made so far: a list rebuilt at each page switch takes the token it made
// before for the same template and number, rather than a new one each time.
struct NUMBERED_PROMPT {
  EFI_HII_HANDLE handle;
  EFI_STRING_ID template_token;
  UINTN number;
  EFI_STRING_ID token;
};
std::vector<NUMBERED_PROMPT> gNumberedPrompts;

constexpr UINTN kNumberedPromptCharacters = 128;

// The template's prompt in `language` (null: the one in use) with the number put in.
void FormatNumberedPrompt(EFI_HII_HANDLE handle, EFI_STRING_ID template_token, UINTN number,
                          const CHAR16* language, CHAR16* text) {
  CHAR16* prompt = template_token != 0 ? GetHiiString(handle, template_token, language) : nullptr;
  FormatNumberIntoPrompt(prompt != nullptr ? prompt : u"", number, text, kNumberedPromptCharacters);
  if (prompt != nullptr) FreePoolBuffer(prompt);
}

// Whether the template's prompt holds the number directive; without it every entry reads alike.
bool PromptTakesNumber(EFI_HII_HANDLE handle, EFI_STRING_ID template_token) {
  CHAR16* prompt = template_token != 0 ? GetHiiString(handle, template_token, nullptr) : nullptr;
  if (prompt == nullptr) return true;
  bool number = false;
  for (const CHAR16* c = prompt; *c != 0 && !number; ++c) number = c[0] == u'%' && c[1] == u'd';
  FreePoolBuffer(prompt);
  return number;
}

EFI_STRING_ID NumberedPrompt(EFI_HII_HANDLE handle, EFI_STRING_ID template_token, UINTN number) {
  CHAR16 text[kNumberedPromptCharacters];
  FormatNumberedPrompt(handle, template_token, number, nullptr, text);
  NUMBERED_PROMPT* earlier = nullptr;
  for (NUMBERED_PROMPT& prompt : gNumberedPrompts) {
    if (prompt.handle == handle && prompt.template_token == template_token &&
        prompt.number == number) {
      earlier = &prompt;
    }
  }
  // The same handle may stand for another package by now: the text decides.
  if (earlier != nullptr) {
    CHAR16* shown = GetHiiString(handle, earlier->token, nullptr);
    const bool same = shown != nullptr && CompareStringN(shown, text, WideLength(text) + 1) == 0;
    if (shown != nullptr) FreePoolBuffer(shown);
    if (same) return earlier->token;
  }
  const EFI_STRING_ID made = AddOrUpdateString(handle, text);
  if (made == kStringWriteFailed) return made;
  // Each language holds its own words under the one token, so that the prompt follows a change
  // of the language.
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    FormatNumberedPrompt(handle, template_token, number, gLanguageList[i].code, text);
    HiiSetStringForLanguage(handle, made, gLanguageList[i].code, text);
  }
  if (earlier != nullptr) {
    earlier->token = made;
  } else {
    gNumberedPrompts.push_back({handle, template_token, number, made});
  }
  return made;
}

// The one-of clone's prompt: the template's prompt with its one number, entered as a new string.
// A prompt without a number stays the template's own string.
void NumberClonePrompt(CONTROL_RECORD* clone, UINTN number) {
  const EFI_STRING_ID token = GetPromptToken(QuestionOp(clone));
  if (!PromptTakesNumber(HandleOf(clone), token)) return;
  const EFI_STRING_ID made = NumberedPrompt(HandleOf(clone), token, number);
  if (made == kStringWriteFailed) return;
  uint8_t* op = reinterpret_cast<uint8_t*>(clone->question_opcode);
  std::memcpy(op + 2 + offsetof(EFI_IFR_STATEMENT_HEADER, prompt), &made, sizeof(made));
  clone->prompt_token = made;
}

void SetCloneVariableOffset(CONTROL_RECORD* clone, uint16_t element) {
  uint8_t* op = reinterpret_cast<uint8_t*>(clone->question_opcode);
  if (IfrLength(op) < kQuestionVarOffsetAt + 2) return;
  const uint16_t offset = static_cast<uint16_t>(2 * element);
  std::memcpy(op + kQuestionVarOffsetAt, &offset, sizeof(offset));
}

// The remembered parent of driver pages from one build to the next rebind.
uint16_t gDriverPagesParent = 0;

}  // namespace

void FormatNumberIntoPrompt(const CHAR16* prompt, UINTN number, CHAR16* out, UINTN capacity) {
  // The prompt may hold one number directive ("%d"); every other character stands as it is, so a
  // driver's prompt never acts as a print format.
  UINTN o = 0;
  bool done = false;
  for (UINTN i = 0; prompt[i] != 0 && o + 1 < capacity; ++i) {
    if (!done && prompt[i] == u'%' && prompt[i + 1] == u'd') {
      CHAR16 digits[24];
      UINTN n = 0;
      UINTN value = number;
      do {
        digits[n++] = static_cast<CHAR16>(u'0' + value % 10);
        value /= 10;
      } while (value != 0);
      while (n > 0 && o + 1 < capacity) out[o++] = digits[--n];
      ++i;
      done = true;
      continue;
    }
    out[o++] = prompt[i];
  }
  out[o] = 0;
}

void BuildControlItem(ITEM_NODE** cursor, CONTROL_RECORD* template_control,
                      const VARIABLE_KEYED_RECORD* list, int mode) {
  if (cursor == nullptr || template_control == nullptr || list == nullptr) return;
  if ((list->flags & kKeyedRefresh) != 0) {
    CallConfigAccessChanged(HandleOf(template_control), kRefreshListQuestion, 0);
  }
  const UINTN slot = ConditionSlot(template_control);
  if (slot == kSetupFormListSlot) RefreshCacheEntry(slot);
  const uint16_t count = ListEntryCount(slot, list);
  // A clone is suppressed when its entry equals the list's first value, the count that a driver
  // keeps there; for the lists counted here the cache takes the count, so no clone hides.
  if (list->code == kKeyedDriverPages || list->code == kKeyedLanguages ||
      list->code == kKeyedDriverHealth || list->code == kKeyedDriverHealthEntry) {
    KeepListCount(slot, count);
  }
  // The page that lists the driver pages is where a newly announced form set goes.
  if (list->code == kKeyedDriverPages && mode == kDynamicBuild && (*cursor)->record != kNoRecord &&
      (*cursor)->record->page_number != 0) {
    SetDriverFormsPageIndex(static_cast<uint16_t>((*cursor)->record->page_number));
  }
  if (QuestionOp(template_control) == nullptr) return;

  const uint32_t own_slot = template_control->variable_slot;
  const bool is_one_of = ControlType(template_control) == kControlOneOf;
  // The order lists' clones after the first have their conditions evaluated again once their
  // options are built, so that store expressions among them run for each place.
  const bool reevaluates = list->code == kKeyedBootList || list->code == kKeyedBbsGroups ||
                           list->code == kKeyedDriverOrder;
  bool first_clone = true;
  UINTN skipped = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (mode == kDynamicRebind && *cursor == nullptr) break;
    // Entries that the list leaves out.
    if (IsBootListSlot(slot) && !is_one_of && IsBootListEntryDisabled(i, false)) continue;
    if ((IsBootListSlot(slot) || slot == kDriverOptionCountSlot) && !IsDeleteListSlot(own_slot) &&
        IsHiddenOption(slot, i)) {
      ++skipped;
      continue;
    }
    CONTROL_RECORD* clone = CloneTemplate(template_control);
    if (clone == nullptr) break;
    // A clone keeps its template's group key: the page finds its run of clones by it.
    const bool compacted =
        is_one_of && (slot == kBootManagerSlot || slot == kDriverOptionCountSlot);
    const uint16_t value = static_cast<uint16_t>(compacted ? i - skipped : i);
    SetCloneEntryValue(clone, value);
    if (is_one_of) {
      NumberClonePrompt(clone, i - skipped + 1);
      SetCloneVariableOffset(clone, value);
      switch (list->code) {
        case kKeyedBootList:
          if (clone->variable_slot == kBootOrderSlot) BuildBootOrderOptions(clone, value);
          break;
        case kKeyedLanguages:
          if (gLanguageCount != 0) BuildLanguageOptions(clone);
          break;
        case kKeyedBbsGroups:
          BuildLegacyOrderOptions(clone, value);
          break;
        case kKeyedDriverOrder:
          if (clone->variable_slot == kDriverOrderSlot) BuildDriverOrderOptions(clone, value);
          break;
        default:
          break;
      }
      if (reevaluates && !first_clone) EvaluateControlConditions(clone);
    }
    first_clone = false;
    SetDynamicControlPrompt(*cursor, clone, mode);
    if (mode == kDynamicBuild) {
      if (CreateControlItems(*cursor, clone) == nullptr) {
        FreeClone(clone);
        break;
      }
    } else {
      ITEM_NODE* group = *cursor;
      auto* old = static_cast<CONTROL_RECORD*>(group->record->data);
      if (IsLiveClone(old)) FreeClone(old);
      group->record->data = clone;
      for (ITEM_NODE* child = group->first_child; child != nullptr; child = child->next) {
        if (child->record != kNoRecord) child->record->data = clone;
      }
      *cursor = group->next;
    }
  }
}

void RestoreListCounts() {
  for (const COUNTED_LIST& list : gCountedLists) {
    SetSetupValueQuiet(list.slot, 0, sizeof(list.count), &list.count);
  }
}

void ForgetListCounts() { gCountedLists.clear(); }

void SetDynamicControlPrompt(ITEM_NODE* node, CONTROL_RECORD* clone, int mode) {
  if (mode == kDynamicBuild &&
      (node == nullptr || node->record == kNoRecord || node->record->kind != kItemSetup)) {
    return;
  }
  if (ControlType(clone) != kControlSubmenu) return;
  const VARIABLE_KEYED_RECORD* list = nullptr;
  const uint16_t entry = GetConditionVariable(clone, &list);
  if (list == nullptr || entry == kNoConditionValue) return;
  uint8_t* op = reinterpret_cast<uint8_t*>(clone->question_opcode);
  auto set_prompt = [&](const CHAR16* text) {
    if (text == nullptr) return;
    const EFI_STRING_ID token = AddOrUpdateString(HandleOf(clone), text);
    if (token == kStringWriteFailed) return;
    std::memcpy(op + 2 + offsetof(EFI_IFR_STATEMENT_HEADER, prompt), &token, sizeof(token));
    clone->prompt_token = token;
  };
  // A row text of the engine's, handed over.
  auto set_owned_prompt = [&](CHAR16* text) {
    set_prompt(text);
    if (text != nullptr) FreePoolBuffer(text);
  };
  switch (list->code) {
    case kKeyedBootList:
      set_prompt(GetBootListEntryName(entry));
      break;
    case kKeyedBbsGroups:
      set_owned_prompt(BbsPriorityTitle(entry));
      break;
    case kKeyedDrives: {
      // The drive's status goes into the drive-security state first; its text names the row.
      const uint16_t token = LoadHddSecuritySetupState(entry);
      if (token != 0) set_owned_prompt(GetHiiString(gEngineHiiHandle, token, nullptr));
      break;
    }
    case kKeyedDriverHealth:
      set_owned_prompt(BuildDriverHealthList(entry));
      break;
    case kKeyedDriverHealthEntry:
      if (DRIVER_HEALTH_NODE* node = DriverHealthNodeAt(entry)) {
        set_owned_prompt(FormatControllerHealthLines(node));
      }
      break;
    case kKeyedDriverCallback: {
      UINTN size = 0;
      uint8_t* table = GetCachedVariable(kSetupFormListSlot, &size);
      if (table == nullptr) return;
      uint16_t count = 0;
      if (size >= sizeof(count)) std::memcpy(&count, table, sizeof(count));
      const size_t at = sizeof(count) + size_t{entry} * kDriverPageEntryBytes;
      if (entry < count && at + kDriverPageEntryBytes <= size) {
        DRIVER_PAGE_ENTRY page = {};
        std::memcpy(&page, table + at, kDriverPageEntryBytes);
        std::memcpy(op + 2 + offsetof(EFI_IFR_STATEMENT_HEADER, prompt), &page.prompt_token, 2);
        std::memcpy(op + 2 + offsetof(EFI_IFR_STATEMENT_HEADER, help), &page.help_token, 2);
        clone->prompt_token = page.prompt_token;
        clone->help_token = page.help_token;
        clone->hii_handle = page.hii_handle;
      }
      FreePoolBuffer(table);
      break;
    }
    case kKeyedDriverPages: {
      // The entry-th driver's form set, hung under the page of driver forms.
      PAGE_RECORD* page = DriverTopPage(entry, nullptr);
      if (page == nullptr) break;
      CHAR16* title = GetHiiString(reinterpret_cast<EFI_HII_HANDLE>(page->hii_handle),
                                   page->title_token, nullptr);
      set_prompt(title);
      if (title != nullptr) FreePoolBuffer(title);
      clone->target_page_index = page->page_id;
      if (mode == kDynamicBuild && node != nullptr && node->record != kNoRecord &&
          node->record->page_number != 0) {
        gDriverPagesParent = node->record->page_number;
      }
      if (gDriverPagesParent != 0) page->parent_page = gDriverPagesParent;
      break;
    }
    default:
      break;
  }
}

namespace {

bool IsTemplate(const CONTROL_RECORD* control) {
  const VARIABLE_KEYED_RECORD* list = nullptr;
  return GetConditionVariable(control, &list) == kDynamicTemplateValue && list != nullptr;
}

CONTROL_RECORD* PageControl(const PAGE_RECORD* page, UINTN index) {
  return reinterpret_cast<CONTROL_RECORD*>(gSetupTables.control_area +
                                           page->ControlOffsets()[index]);
}

const CONTROL_RECORD* GroupControl(const ITEM_NODE* node) {
  if (node == nullptr || node->record == kNoRecord || node->record->kind != kItemSetup ||
      node->record->code != kCodeControlGroup) {
    return nullptr;
  }
  return static_cast<const CONTROL_RECORD*>(node->record->data);
}

// A clone belongs to its template when it shares the template's position in the form and its
// list. Its HII handle may differ: a language or driver entry takes the handle that holds its
// texts. Questions without an id of their own (links) share id 0, so two lists of links on one
// page are told apart by the list that each one's condition reads.
bool IsCloneOf(const CONTROL_RECORD* clone, const CONTROL_RECORD* template_control) {
  if (!IsLiveClone(clone) || clone == template_control ||
      clone->page_index != template_control->page_index ||
      clone->question_id != template_control->question_id) {
    return false;
  }
  const VARIABLE_KEYED_RECORD* clone_list = nullptr;
  const VARIABLE_KEYED_RECORD* template_list = nullptr;
  GetConditionVariable(clone, &clone_list);
  GetConditionVariable(template_control, &template_list);
  return clone_list == template_list;
}

// Nothing may point into the clones' nodes once they go: the focus lists, the pointer's hover
// and the return focus let go of them first, then the widgets leave the screen.
void FreeCloneNodes(ITEM_NODE* container, ITEM_NODE* node) {
  if (node->widget != nullptr) {
    CApplication::GetInstance()->ClearFocusLists();
    CApplication::GetInstance()->ResetPointerHover();
  }
  if (ReturnFocus() != nullptr && FindNodeByItem(ReturnFocus(), node) != nullptr) {
    RememberReturnFocus(container->record);
  }
  RemoveChildNode(container, node);
  DestroyNodeWidgets(node);
  FreePageNodeTree(node);
}

}  // namespace

void RebuildPageOnVisibility(ITEM_NODE* page_node, PAGE_RECORD* page) {
  gPageRebuilt = 0;
  if (page_node == nullptr || page == nullptr) return;
  ITEM_NODE* container = FindControlContainer(page_node);
  if (container == nullptr) return;
  bool rebuilt = false;
  for (UINTN i = 0; i < page->control_count; ++i) {
    CONTROL_RECORD* control = PageControl(page, i);
    gDeleteListPage = IsDeleteListSlot(control->variable_slot) ? 1 : 0;
    if (!IsTemplate(control)) continue;
    // Drop the old run of clones, build the list anew at the end, and move the nodes that
    // followed the run behind the new clones.
    ITEM_NODE* node = container->first_child;
    while (node != nullptr && !IsCloneOf(GroupControl(node), control)) node = node->next;
    while (node != nullptr && IsCloneOf(GroupControl(node), control)) {
      ITEM_NODE* next = node->next;
      FreeCloneNodes(container, node);
      node = next;
    }
    UINTN follower_count = 0;
    for (const ITEM_NODE* follower = node; follower != nullptr; follower = follower->next) {
      ++follower_count;
    }
    const VARIABLE_KEYED_RECORD* list = nullptr;
    GetConditionVariable(control, &list);
    ITEM_NODE* cursor = container;
    BuildControlItem(&cursor, control, list, kDynamicBuild);
    // The new clones stand after the followers: move each follower, in order, behind them.
    for (UINTN f = 0; f < follower_count && node != nullptr; ++f) {
      ITEM_NODE* next = node->next;
      RemoveChildNode(container, node);
      AppendChildNode(container, node);
      node = next;
    }
    rebuilt = true;
  }
  if (rebuilt) {
    ApplyLayoutTable(container, kSetupPageLayout);
    gPageRebuilt = 1;
    RaiseUpdateLevel(page_node, kUpdateRebuild);
  }
}

void RebindPageNodes(const OFFSET_LIST* page_list) {
  if (page_list == nullptr) return;
  for (UINTN index = 0; index < page_list->count; ++index) {
    PAGE_RECORD* page = nullptr;
    if (GetPageRecord(index, &page) != EFI_SUCCESS) continue;
    ITEM_NODE* page_node = FindPageNode(page->page_id);
    if (page_node == nullptr || page_node->record->form_id != page->form_id) {
      // A form set parsed again can give its pages other numbers: the node follows its form.
      page_node = FindMovedPageNode(*page);
      if (page_node == nullptr) continue;
      page_node->record->page_number = static_cast<uint16_t>(page->page_id);
    }
    page_node->record->data = page;
    ITEM_NODE* container = FindControlContainer(page_node);
    if (container == nullptr) continue;
    container->record->data = page;
    ITEM_NODE* group = container->first_child;
    for (UINTN i = 0; i < page->control_count && group != nullptr; ++i) {
      while (group != nullptr && GroupControl(group) == nullptr) group = group->next;
      if (group == nullptr) break;
      CONTROL_RECORD* control = PageControl(page, i);
      if (IsTemplate(control)) {
        const VARIABLE_KEYED_RECORD* list = nullptr;
        GetConditionVariable(control, &list);
        BuildControlItem(&group, control, list, kDynamicRebind);
        continue;
      }
      group->record->data = control;
      // Title, value, and on the tuning pages the live readings between them.
      for (ITEM_NODE* child = group->first_child; child != nullptr; child = child->next) {
        if (child->record != kNoRecord && child->record->kind == kItemSetup) {
          child->record->data = control;
        }
      }
      group = group->next;
    }
  }
  DropPageNodesWithoutPage();
}

// ---- Timed refresh ---------------------------------------------------------------------------

namespace {

constexpr uint8_t kDateTimeIntervalDivisor = 5;
constexpr uint8_t kIntervalDivisor = 10;

// Whether the node's view shows on the screen, in part at least: it and its ancestors are
// visible and it is not scrolled or slid off.
bool LiesOnScreen(const ITEM_NODE* node) {
  const CView* view = NodeView(node);
  const CView* screen = CRootElement::GetInstance()->GetScreenView();
  if (view == nullptr || screen == nullptr) return false;
  for (const CView* shown = view; shown != nullptr; shown = shown->GetParent()) {
    if (!shown->IsVisible()) return false;
  }
  const int32_t x = view->GetScreenX();
  const int32_t y = view->GetScreenY();
  return x + view->GetWidth() > 0 && y + view->GetHeight() > 0 && x < screen->GetWidth() &&
         y < screen->GetHeight();
}

uint8_t RefreshInterval(const CONTROL_RECORD* control) {
  return static_cast<uint8_t>((control->flags & kControlRefreshCountMask) >>
                              kControlRefreshCountShift);
}

}  // namespace

void RefreshTimedControls(ITEM_NODE* node, bool* changed) {
  if (node == nullptr) return;
  ITEM_RECORD* record = node->record;
  if (record != kNoRecord && record != nullptr && record->kind == kItemSetup &&
      record->refresh_countdown != 0 &&
      (record->code == kCodeControlValue || record->code == kCodeBoardValue)) {
    const auto* control = static_cast<const CONTROL_RECORD*>(record->data);
    if (--record->refresh_countdown == 0) {
      EFI_STATUS r = EFI_NOT_READY;
      bool by_callback = false;
      const uint16_t type = ControlType(control);
      const uint8_t interval = RefreshInterval(control);
      if (type == kControlDate || type == kControlTime) {
        record->refresh_countdown = interval / kDateTimeIntervalDivisor;
        r = RefreshControlValue(control);
      } else if (type == kControlAction) {
        record->refresh_countdown = interval;
        const auto* condition = reinterpret_cast<const uint8_t*>(control->condition_opcode);
        const auto* question = reinterpret_cast<const uint8_t*>(control->question_opcode);
        if (interval != 0 && FindOpcodeInForm(condition, question) == kActionRefreshTestValue) {
          r = EFI_SUCCESS;
          if ((control->flags & kControlInteractive) != 0) {
            r = CallControlCallback(control, control->question_id);
          }
          if (node->parent != nullptr && node->parent->previous != nullptr) {
            for (ITEM_NODE* c = node->parent->previous->first_child; c; c = c->next) {
              RaiseUpdateLevel(c, kUpdateValue);
            }
          }
          RaiseUpdateLevel(node, kUpdateValue);
          by_callback = true;
        } else {
          r = RefreshControlValue(control);
        }
      } else {
        record->refresh_countdown = record->refresh_reload != 0
                                        ? record->refresh_reload
                                        : static_cast<uint8_t>(interval / kIntervalDivisor);
        if (record->code == kCodeBoardValue) {
          if (gTimedRefreshEnabled && gInRefresh == 0 && !IsPointerDeviceBusy() &&
              LiesOnScreen(node)) {
            RaiseUpdateLevel(node, kUpdateValue);
            *changed = true;
          }
        } else if (record->refresh_reload != 0 &&
                   (type == kControlOneOf || type == kControlCheckbox || type == kControlString)) {
          // Not while the user works on the page: an open list would jump back to the stored
          // value under the highlight.
          const bool held =
              !gTimedRefreshEnabled || (gCurrentFormId == kFormMonitor && IsPointerDeviceBusy());
          if (!held) {
            if (type != kControlString && (control->flags & kControlInteractive) != 0) {
              SaveControlOldValue(nullptr);
              ProcessControlCallback(control, control->question_id, 0, kCallbackChanging);
            }
            r = EFI_SUCCESS;
            by_callback = true;
          }
        } else {
          r = RefreshControlValue(control);
        }
      }
      if (!EFI_ERROR(r)) {
        *changed = true;
        if (node->parent != nullptr) RefreshControlGroup(node->parent, by_callback ? 1 : 0);
        if (by_callback && node->view_id == kStyleOneOfValue && node->control_data_kind != 0) {
          RaiseUpdateLevel(node, kUpdateLayout);
        }
      }
    }
  }
  for (ITEM_NODE* child = node->first_child; child != nullptr; child = child->next) {
    RefreshTimedControls(child, changed);
  }
}

// ---- Page look-ups ---------------------------------------------------------------------------

const EFI_GUID* PageFormSetGuid(const PAGE_RECORD* page) {
  const OFFSET_LIST* list = gSetupTables.formset_list;
  if (list == nullptr || page->formset_index == 0 || page->formset_index >= list->count) {
    return nullptr;
  }
  const auto* base = reinterpret_cast<const uint8_t*>(list);
  return &reinterpret_cast<const FORMSET_GUID_ENTRY*>(base + list->Offsets()[page->formset_index])
              ->guid;
}

namespace {

PAGE_RECORD* FindPage(uint16_t form_id, const EFI_GUID& formset) {
  for (UINTN index = 0;; ++index) {
    PAGE_RECORD* page = nullptr;
    if (GetPageRecord(index, &page) != EFI_SUCCESS) return nullptr;
    if (page->hii_handle == kFormSetAbsent || page->hii_handle == kFormSetWithdrawn) continue;
    if (page->form_id != form_id) continue;
    const EFI_GUID* guid = PageFormSetGuid(page);
    if (guid == nullptr || std::memcmp(guid, &formset, sizeof(formset)) == 0) return page;
  }
}

}  // namespace

PAGE_RECORD* FindPageRecord(uint16_t form_id) { return FindPage(form_id, kSetupFormSetGuid); }

PAGE_RECORD* FindPageByFormSet(const FORM_KEY& key) { return FindPage(key.form_id, key.formset); }

bool RestoreLanguageAtEntry() {
  if (gLanguageAtEntry[0] == 0) return false;
  if (std::strncmp(gPlatformLanguage, gLanguageAtEntry, kLanguageCodeSize) == 0) return false;
  std::memset(gPlatformLanguage, 0, sizeof(gPlatformLanguage));
  std::memcpy(gPlatformLanguage, gLanguageAtEntry, kLanguageCodeSize);
  return true;
}

void KeepLanguageAsSaved() {
  std::memcpy(gLanguageAtEntry, gPlatformLanguage, kLanguageCodeSize - 1);
  gLanguageAtEntry[kLanguageCodeSize - 1] = 0;
}

void RestoreLanguageOnQuit() {
  HideCursorWindow();
  if (!RestoreLanguageAtEntry()) return;
  RefreshSharedWindows();
  RefreshSetupTrees();
}

void FreePageNodeTree(ITEM_NODE* node) {
  if (node == nullptr) return;
  ITEM_NODE* child = node->first_child;
  while (child != nullptr) {
    ITEM_NODE* next = child->next;
    FreePageNodeTree(child);
    child = next;
  }
  // A control group of a dynamic list owns its clone.
  void* clone = nullptr;
  if (node->record != kNoRecord && node->record != nullptr && node->record->kind == kItemSetup &&
      node->record->code == kCodeControlGroup && IsLiveClone(node->record->data)) {
    clone = node->record->data;
  }
  FreeSetupItemRecord(node->record);
  FreeAttributeList(&node->attributes);
  FreePoolBuffer(node);
  if (clone != nullptr) FreeClone(static_cast<CONTROL_RECORD*>(clone));
}
