#include "frontend/list_popup.h"

#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/confirm_dialog.h"
#include "frontend/dialog_look.h"
#include "frontend/exit_actions.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/string_tokens.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/widgets/option_list.h"

namespace {

constexpr uint32_t kCodeListPopupRoot = 0x10160;
constexpr uint8_t kItemKeptOut = 2;
constexpr uint8_t kItemKeptOutToo = 3;

enum ListPopupView : uint32_t {
  kShadeId = 18,
  kOkId = 22,
  kCancelId = 23,
  kButtonsId = 28,
  kBodyId = 25,
  kRuleId = 26,
  kViewBase = 0x4800,  // view ids: kViewBase + own id
};
constexpr uint32_t View(uint32_t own_id) { return kViewBase + own_id; }

EFI_STATUS OnListPopupLine(ITEM_RECORD* record, INTN index);

constexpr WINDOW_CONTROL_ROW kListPopupRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kListPopupRootId, View(kListPopupRootId)},
    {nullptr, 0, 0, kWidgetImage, kListPopupRootId, kShadeId, View(kShadeId)},
    {nullptr, 0, 0, kWidgetFlow, kListPopupRootId, kListPopupFlowId, View(kListPopupFlowId)},
    {nullptr, kStrSelectFileSystem, kValueText, kWidgetLabel, kListPopupFlowId, kListPopupTitleId,
     View(kListPopupTitleId)},
    {nullptr, kStrListPopupText, kValueText, kWidgetLabel, kListPopupFlowId, kListPopupTextId,
     View(kListPopupTextId)},
    {nullptr, 0, 0, kWidgetSeparatorLine, kListPopupFlowId, kRuleId, View(kRuleId)},
    {nullptr, 0, 0, kWidgetPageContainer, kListPopupFlowId, kBodyId, View(kBodyId)},
    {OnListPopupLine, 0, kValueOption, kWidgetListBox, kBodyId, kListPopupListId,
     View(kListPopupListId)},
    {nullptr, 0, 0, kWidgetPageContainer, kBodyId, kButtonsId, View(kButtonsId)},
    {OnListPopupOk, kStrButtonOk, kValueText, kWidgetButton, kButtonsId, kOkId, View(kOkId)},
    {OnListPopupCancel, kStrButtonCancel, kValueText, kWidgetButton, kButtonsId, kCancelId,
     View(kCancelId)},
};

constexpr int32_t kBodyWidth = 512;
constexpr int32_t kBodyX = 256;
constexpr int32_t kBodyY = 229;
// The text under the title may take three lines, as the boot menu's key hints do.
constexpr int32_t kTextHeight = 8 * theme::kRhythm;
constexpr int32_t kRuleHeight = 10;
constexpr int32_t kBodyHeight = 360;
constexpr int32_t kFlowHeight = theme::kRhythm + dialog_look::kLineHeight + kTextHeight +
                                kRuleHeight + kBodyHeight + 2 * theme::kRhythm;

// A band across the screen in the panel's colour, as every dialog has; the body stands in its
// middle.
constexpr std::array<LAYOUT_ROW, 10> kFlowRows = {
    LayoutRow(View(kListPopupFlowId), kAttrX, 0),
    LayoutRow(View(kListPopupFlowId), kAttrY, kBodyY),
    LayoutRow(View(kListPopupFlowId), kAttrWidth, dialog_look::kScreenWidth),
    LayoutRow(View(kListPopupFlowId), kAttrHeight, kFlowHeight),
    LayoutRow(View(kListPopupFlowId), kAttrLeftMargin, kBodyX),
    LayoutRow(View(kListPopupFlowId), kAttrTopMargin, theme::kRhythm),
    LayoutRow(View(kListPopupFlowId), kAttrBackgroundColor, theme::kPanel),
    LayoutRow(View(kListPopupFlowId), kAttrBorderColorFirst, theme::kHairline),
    LayoutRow(View(kListPopupFlowId), kAttrDrawFrame, 1),
    LayoutViewEnd(View(kListPopupFlowId))};

constexpr auto kListPopupLayout =
    dialog_look::Join(dialog_look::Root(View(kListPopupRootId)), dialog_look::Shade(View(kShadeId)),
                      kFlowRows, dialog_look::Title(View(kListPopupTitleId), 0, 0, kBodyWidth),
                      dialog_look::Text(View(kListPopupTextId), 0, 0, kBodyWidth, kTextHeight,
                                        theme::kHint, theme::kTextBody),
                      dialog_look::Rule(View(kRuleId), kBodyWidth, kRuleHeight),
                      dialog_look::Frame(View(kBodyId), 0, 0, kBodyWidth, kBodyHeight),
                      dialog_look::List(View(kListPopupListId), 0, 0, kBodyWidth, 300),
                      dialog_look::Frame(View(kButtonsId), 0, 300, kBodyWidth, 60),
                      dialog_look::Button(View(kOkId), 240, 15),
                      dialog_look::Button(View(kCancelId), 380, 15), dialog_look::End());

uint32_t ListPopupRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.own_id == kListPopupListId) return kCodeWindowList;
  return row.token != 0 ? kCodeTokenText : 0;
}

// The run now: the listed lines' tokens and their items' places in the caller's array.
struct LISTED_LINE {
  uint16_t token;
  UINTN item;
};
std::vector<LISTED_LINE> gLines;
EFI_HII_HANDLE gLineHandle = nullptr;
int32_t gChosenLine = 0;
bool gLineChosen = false;
// An item shown in place of the lines while a driver's control lists its choices here.
ITEM_RECORD gSavedItem = {};
bool gHasSavedItem = false;
// Tokens of the driver's own package into which the caller's title and text are copied.
uint16_t gTitleToken = 0;
uint16_t gTextToken = 0;

void ResetChoice() {
  gLines.clear();
  gChosenLine = 0;
}

EFI_STATUS OnListPopupLine(ITEM_RECORD*, INTN index) {
  ChooseListPopupLine(static_cast<int32_t>(index), true);
  return EFI_SUCCESS;
}

uint16_t CopyIntoOwnToken(EFI_HII_HANDLE handle, uint16_t token, uint16_t* own) {
  if (token == kNoStringToken) return kStrListPopupText;
  CHAR16* text = GetHiiString(handle, token, nullptr);
  const EFI_STRING_ID written =
      SetStringAllLanguages(gEngineHiiHandle, *own, text != nullptr ? text : u"");
  FreePoolBuffer(text);
  if (written != 0 && written != kStringWriteFailed) *own = written;
  return *own;
}

void SetLabelToken(ITEM_NODE* tree, int32_t own_id, uint16_t token) {
  ITEM_NODE* node = FindNodeByOwnId(tree, own_id);
  if (node == nullptr) return;
  if (WINDOW_ITEM_DATA* data = WindowItemData(node->record)) data->token = token;
  RaiseUpdateLevel(node, kUpdateValue);
}

// The caller's title and text, copied into the driver's own tokens, become the popup's labels.
void SetListPopupTexts(uint16_t title_token, uint16_t text_token) {
  SetLabelToken(gListPopupTree, kListPopupTitleId,
                CopyIntoOwnToken(gLineHandle, title_token, &gTitleToken));
  SetLabelToken(gListPopupTree, kListPopupTextId,
                CopyIntoOwnToken(gLineHandle, text_token, &gTextToken));
}

void RunListPopup(uint16_t title_token, uint16_t text_token) {
  gLineChosen = false;
  gChosenLine = 0;
  if (gLines.empty()) {
    AskConfirm(exit_questions::kNoValidFile, kActionNoFile);
    return;
  }
  SetModalWindowOpen(true);
  BuildFileSystemPopup();
  if (gListPopupTree == nullptr) {
    SetModalWindowOpen(false);
    return;
  }
  if (gHasSavedItem) CopyItemIntoListPopup(gListPopupTree, &gSavedItem);
  SetListPopupTexts(title_token, text_token);
  ITEM_NODE* list = FindNodeByOwnId(gListPopupTree, kListPopupListId);
  ShowNodeTree(gListPopupTree, list != nullptr ? list->record : nullptr);
  CApplication* application = CApplication::GetInstance();
  application->CancelPointerGestures();
  application->RunModal();
  SetModalWindowOpen(false);
  if (ShownWindow() == gListPopupTree) ShowReturnTree();
}

}  // namespace

void BuildFileSystemPopup() {
  DiscardWindowTree(&gListPopupTree);
  const WINDOW_TABLE table = {kListPopupRows, std::size(kListPopupRows), kListPopupLayout.data()};
  gListPopupTree = BuildWindowTree(table, {kCodeListPopupRoot, false, ListPopupRowCode});
  if (ITEM_NODE* list = FindNodeByOwnId(gListPopupTree, kListPopupListId)) {
    list->control_data_kind = kControlDataOptionList;
    // The list reports a chosen line to its `on_line` callback.
    if (WINDOW_ITEM_DATA* data = WindowItemData(list->record)) {
      data->on_line = data->on_press;
      data->on_press = nullptr;
    }
  }
}

EFI_STATUS EFIAPI ShowListPopup(EFI_HANDLE hii_handle, uint16_t title_token, uint16_t text_token,
                                POST_MENU_ITEM* items, UINTN item_count, UINTN* selected) {
  if (items == nullptr || selected == nullptr) return EFI_INVALID_PARAMETER;
  ResetChoice();
  gLineHandle = hii_handle != nullptr ? static_cast<EFI_HII_HANDLE>(hii_handle) : gEngineHiiHandle;
  // Items flagged as kept out go last and are not listed; a left-out token is flagged so.
  for (UINTN i = 0; i < item_count; ++i) {
    if (items[i].kind == kItemKeptOut || items[i].kind == kItemKeptOutToo) continue;
    if (items[i].token == kLeftOutItemToken) {
      items[i].kind = kItemKeptOut;
      continue;
    }
    gLines.push_back({items[i].token, i});
  }
  RunListPopup(title_token, text_token);
  const bool chosen =
      gLineChosen && gChosenLine >= 0 && static_cast<size_t>(gChosenLine) < gLines.size();
  *selected = chosen ? gLines[static_cast<size_t>(gChosenLine)].item : 0;
  ResetChoice();
  gLineChosen = false;
  return chosen ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void CopyItemIntoListPopup(ITEM_NODE* tree, const ITEM_RECORD* record) {
  if (tree == nullptr || record == nullptr || record == kNoRecord) return;
  ITEM_NODE* list = FindNodeByOwnId(tree, kListPopupListId);
  if (list == nullptr || list->record == nullptr || list->record == kNoRecord) return;
  if (record != &gSavedItem) {
    gSavedItem = *record;
    gSavedItem.text = nullptr;
    gSavedItem.text_size = 0;
    gHasSavedItem = true;
  }
  FreeAndNull(&list->record->text);
  *list->record = gSavedItem;
  list->record->code = kCodeControlValue;
  RaiseUpdateLevel(list, kUpdateLayout);
}

void ChooseListPopupLine(int32_t index, bool end_modal) {
  if (!ModalWindowOpen()) return;
  gChosenLine = index;
  gLineChosen = true;
  if (end_modal) CApplication::GetInstance()->EndModal();
}

bool IsListPopupList(const ITEM_RECORD* record) {
  if (gListPopupTree == nullptr || gLines.empty()) return false;
  const ITEM_NODE* list = FindNodeByOwnId(gListPopupTree, kListPopupListId);
  return list != nullptr && list->record == record;
}

std::unique_ptr<COptionList> BuildListPopupData() {
  auto options = std::make_unique<COptionList>();
  for (const LISTED_LINE& line : gLines) {
    std::u16string text;
    if (line.token != kNoStringToken) {
      if (CHAR16* string = GetHiiString(gLineHandle, line.token, nullptr)) {
        text = string;
        FreePoolBuffer(string);
      }
    }
    options->options.push_back({kValueText, std::move(text)});
  }
  return options;
}

namespace {

// Ok and Cancel choose nothing: only a line does.
void CloseWithoutChoice() {
  gHasSavedItem = false;
  if (ModalWindowOpen()) {
    gLineChosen = false;
    CApplication::GetInstance()->EndModal();
  }
}

}  // namespace

EFI_STATUS OnListPopupOk(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  CloseWithoutChoice();
  ShowNodeTree(ReturnWindow(), nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS OnListPopupCancel(ITEM_RECORD* record, INTN) {
  if (record == kNoRecord) return EFI_SUCCESS;
  CloseWithoutChoice();
  ShowNodeTree(ReturnWindow(), ReturnWindow() == gMainPagesRoot ? ReturnFocus() : nullptr);
  return EFI_SUCCESS;
}
