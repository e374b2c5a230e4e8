#include "frontend/pages/front_page.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/string_cells.h"
#include "browser/lib/firmware_services.h"
#include "browser/lib/pool.h"
#include "browser/lib/variables.h"
#include "frontend/confirm_dialog.h"
#include "frontend/dialog_look.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/boot_priority_list.h"
#include "frontend/pages/qx_page.h"
#include "frontend/run_time_nodes.h"
#include "frontend/string_tokens.h"
#include "frontend/theme.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/render/screen_surface.h"
#include "gui/widgets/drag_list_container.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_menu.h"
#include "post/boot/boot_options.h"
#include "post/flow/logo_drawing.h"
#include "uefi/board_contract.h"
#include "uefi/global_variable.h"
#include "uefi/system_table.h"

namespace {

using namespace dialog_look;
using namespace theme;

constexpr uint16_t kTokenFooter = kStrFrontPageFooter;
constexpr uint16_t kTokenStart = kStrFrontPageStart;
constexpr uint16_t kTokenBootTitle = kStrBootPopupTitle;
constexpr uint16_t kTokenBootOrder = kStrBootPopupOrder;
constexpr uint16_t kTokenBbsTitle = kStrBbsPopupTitle;
constexpr uint16_t kTokenEnterSetup = kStrFrontPageEnterSetup;
constexpr uint16_t kTokenLeave = kStrFrontPageLeave;
constexpr uint16_t kTokenShell = kStrFrontPageShell;
constexpr uint16_t kTokenBootPopup = kStrFrontPageBoot;
constexpr uint16_t kTokenBbsPopup = kStrFrontPageBbs;
constexpr uint16_t kTokenClose = kStrPopupClose;

constexpr uint32_t kValueOrderList = 202;
constexpr uint32_t kLoadOptionHidden = 0x8;
constexpr uint32_t kFrontPageRootCode = 0x10037;
constexpr uint32_t kNv =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// View ids: the windows' own, away from every other window's.
constexpr uint32_t View(uint32_t own_id) { return 0x9000 + own_id; }
constexpr uint32_t kViewBbsEntry = 23;
constexpr uint32_t kImageBackground = 16384;

#define ROW(callback, token, value_type, type, parent, own) \
  { callback, token, value_type, type, parent, own, View(own) }

const WINDOW_CONTROL_ROW kFrontPageRows[] = {
    ROW(nullptr, 0, 0, kWidgetPageContainer, 0, kFrontPageRoot),
    ROW(nullptr, 0, 0, kWidgetImage, kFrontPageRoot, 41),
    ROW(nullptr, 0, kValueOrderList, kWidgetDragList, kFrontPageRoot, kFrontPageList),
    ROW(nullptr, kTokenFooter, kValueText, kWidgetLabel, kFrontPageRoot, 43),
    ROW(nullptr, kTokenStart, kValueText, kWidgetLabel, kFrontPageRoot, 44),
    ROW(EnterSetupFromFrontPage, kTokenEnterSetup, kValueText, kWidgetButton, kFrontPageList, 45),
    ROW(QuitFrontEnd, kTokenLeave, kValueText, kWidgetButton, kFrontPageList, 46),
    ROW(LaunchShellFromFrontPage, kTokenShell, kValueText, kWidgetButton, kFrontPageList, 47),
    ROW(OpenBootOrderPopup, kTokenBootPopup, kValueText, kWidgetButton, kFrontPageList, 48),
    ROW(OpenBbsPopup, kTokenBbsPopup, kValueText, kWidgetButton, kFrontPageList, 49),
};
constexpr UINTN kFrontPageRowCount = std::size(kFrontPageRows);

const WINDOW_CONTROL_ROW kBootPopupRows[] = {
    ROW(nullptr, 0, 0, kWidgetPageContainer, 0, kBootPopupRoot),
    ROW(nullptr, 0, 0, kWidgetImage, kBootPopupRoot, 51),
    ROW(CloseBootOrderPopup, kTokenClose, kValueText, kWidgetButton, kBootPopupRoot,
        kBootPopupClose),
    ROW(nullptr, kTokenBootTitle, kValueText, kWidgetLabel, kBootPopupRoot, 53),
    ROW(nullptr, 0, 0, kWidgetVerticalList, kBootPopupRoot, 54),
    ROW(nullptr, kTokenBootOrder, kValueText, kWidgetLabel, 54, 55),
    ROW(nullptr, 0, kValueOrderList, kWidgetDragList, kBootPopupRoot, kBootPopupList),
};

const WINDOW_CONTROL_ROW kBbsPopupRows[] = {
    ROW(nullptr, 0, 0, kWidgetPageContainer, 0, kBbsPopupRoot),
    ROW(nullptr, 0, 0, kWidgetImage, kBbsPopupRoot, 58),
    ROW(CloseBbsPopup, kTokenClose, kValueText, kWidgetButton, kBbsPopupRoot, kBbsPopupClose),
    ROW(nullptr, kTokenBbsTitle, kValueText, kWidgetLabel, kBbsPopupRoot, 60),
    ROW(nullptr, 0, 0, kWidgetVerticalList, kBbsPopupRoot, kBbsPopupList),
};
#undef ROW

// The look: the board's ground, a heading, the list's buttons as wide accent-lit bars.
constexpr int32_t kListX = 90;
constexpr int32_t kListY = 105;
constexpr int32_t kListWidth = 844;
constexpr int32_t kListHeight = 508;
constexpr int32_t kBarHeight = 11 * kRhythm;
constexpr int32_t kBarGap = 2 * kRhythm;
constexpr int32_t kPopupListX = 340;
constexpr int32_t kPopupListY = 130;
constexpr int32_t kPopupListWidth = 580;
constexpr int32_t kPopupListHeight = 568;
constexpr int32_t kSideWidth = 320;
constexpr int32_t kCloseSize = 6 * kRhythm;
constexpr int32_t kBbsEntryHeight = 5 * kRhythm;

// The window's own backdrop: nothing of the window below shows through.
constexpr std::array<LAYOUT_ROW, 6> Backdrop(uint32_t view) {
  return {LayoutRow(view, kAttrX, 0),
          LayoutRow(view, kAttrY, 0),
          LayoutRow(view, kAttrWidth, kScreenWidth),
          LayoutRow(view, kAttrHeight, kRootHeight),
          LayoutRow(view, kAttrBackgroundColor, kBackdrop),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 6> Ground(uint32_t view) {
  return {LayoutRow(view, kAttrX, 0),
          LayoutRow(view, kAttrY, 0),
          LayoutRow(view, kAttrWidth, kScreenWidth),
          LayoutRow(view, kAttrHeight, kRootHeight),
          LayoutRow(view, kAttrImageIdNormal, kImageBackground),
          LayoutViewEnd(view)};
}

constexpr std::array<LAYOUT_ROW, 5> VerticalList(uint32_t view, int32_t spacing) {
  return {LayoutRow(view, kAttrOrientation, kDragListOrientationVertical),
          LayoutRow(view, kAttrLayoutStart, 0),
          LayoutRow(view, kAttrLayoutSpacing, static_cast<uint32_t>(spacing)),
          LayoutRow(view, kAttrBackgroundColor, kTransparent), LayoutViewEnd(view)};
}

constexpr auto kFrontPageLayout = Join(
    Backdrop(View(kFrontPageRoot)), Ground(View(41)),
    Open(Frame(View(kFrontPageList), kListX, kListY, kListWidth, kListHeight)),
    VerticalList(View(kFrontPageList), kBarGap),
    Text(View(43), kListX, 705, 700, kLineHeight, kHint, kTextBody),
    Title(View(44), kListX, 50, 400), Button(View(45), 0, 0, kListWidth, kBarHeight),
    Button(View(46), 0, 0, kListWidth, kBarHeight), Button(View(47), 0, 0, kListWidth, kBarHeight),
    Button(View(48), 0, 0, kListWidth, kBarHeight), Button(View(49), 0, 0, kListWidth, kBarHeight),
    End());

constexpr auto kBootPopupLayout = Join(
    Backdrop(View(kBootPopupRoot)), Ground(View(51)),
    Button(View(kBootPopupClose), 40, 80, kCloseSize, kCloseSize), Title(View(53), 100, 88, 400),
    Frame(View(54), 0, 140, kSideWidth, kPopupListHeight),
    Text(View(55), 40, 0, kSideWidth - 40, 5 * kRhythm, kAccent, kTextTitle),
    Open(Frame(View(kBootPopupList), kPopupListX, kPopupListY, kPopupListWidth, kPopupListHeight)),
    VerticalList(View(kBootPopupList), kRhythm / 2), End());

constexpr auto kBbsPopupLayout = Join(
    Backdrop(View(kBbsPopupRoot)), Ground(View(58)),
    Button(View(kBbsPopupClose), 40, 80, kCloseSize, kCloseSize), Title(View(60), 100, 88, 400),
    Frame(View(kBbsPopupList), kPopupListX, kPopupListY, kPopupListWidth, kPopupListHeight),
    Button(kViewBbsEntry, 0, 0, kPopupListWidth, kBbsEntryHeight), End());

uint32_t FrontPageCode(const WINDOW_CONTROL_ROW& row) {
  if (row.own_id == kFrontPageList) return kCodeFrontPageOrder;
  if (row.callback != nullptr) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenText : 0;
}
uint32_t BootPopupCode(const WINDOW_CONTROL_ROW& row) {
  if (row.own_id == kBootPopupList) return kCodeBootPriority;
  if (row.callback != nullptr) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenText : 0;
}
uint32_t BbsPopupCode(const WINDOW_CONTROL_ROW& row) {
  if (row.callback != nullptr) return kCodeTokenButton;
  return row.token != 0 ? kCodeTokenText : 0;
}

// ---- The front page's order ------------------------------------------------------------------

std::vector<uint16_t> gFrontPageOrder;

bool IsButtonRow(UINTN index) {
  return index < kFrontPageRowCount && kFrontPageRows[index].parent_id == kFrontPageList;
}

std::vector<uint16_t> TableOrder() {
  std::vector<uint16_t> order;
  for (UINTN i = 0; i < kFrontPageRowCount; ++i) {
    if (IsButtonRow(i)) order.push_back(static_cast<uint16_t>(i));
  }
  return order;
}

// An order is used only when it names every button row once: anything else is table order.
bool IsButtonPermutation(const uint16_t* order, UINTN count) {
  std::vector<uint16_t> sorted(order, order + count);
  std::sort(sorted.begin(), sorted.end());
  return sorted == TableOrder();
}

void ReadFrontPageOrder() {
  gFrontPageOrder = TableOrder();
  UINTN size = 0;
  const PoolPtr<uint16_t> stored(static_cast<uint16_t*>(
      ReadNvramVariable(kFrontPageLayoutVariable, &kFrontPageLayoutGuid, nullptr, &size)));
  if (stored == nullptr || size % sizeof(uint16_t) != 0) return;
  const UINTN count = size / sizeof(uint16_t);
  if (IsButtonPermutation(stored.get(), count))
    gFrontPageOrder.assign(stored.get(), stored.get() + count);
}

void* OrderValue(const std::vector<uint16_t>& order, uint32_t* size) {
  const UINTN total = sizeof(ITEM_ORDER_RECORD) + order.size() * sizeof(uint16_t);
  auto* value = static_cast<uint8_t*>(AllocZeroedBuffer(total));
  if (value == nullptr) return nullptr;
  auto* numbers = reinterpret_cast<uint16_t*>(value + sizeof(ITEM_ORDER_RECORD));
  std::copy(order.begin(), order.end(), numbers);
  const ITEM_ORDER_RECORD record = {kItemOrderKind, static_cast<uint8_t>(order.size()), numbers};
  std::memcpy(value, &record, sizeof(record));
  *size = static_cast<uint32_t>(total);
  return value;
}

// A reported order is taken only when it names the same entries: a list never invents one.
bool IsPermutationOf(const uint16_t* order, const std::vector<uint16_t>& entries) {
  std::vector<uint16_t> reported(order, order + entries.size());
  std::vector<uint16_t> sorted = entries;
  std::sort(reported.begin(), reported.end());
  std::sort(sorted.begin(), sorted.end());
  return reported == sorted;
}

// ---- The boot popup's order ------------------------------------------------------------------

// The options the popup shows, in "BootOrder" order, with their places there; the pending order
// is the whole variable with the shown entries moved among their own places.
struct POPUP_ENTRY {
  uint16_t number;
  UINTN place;
};
std::vector<POPUP_ENTRY> gPopupEntries;
std::vector<uint16_t> gPopupBootOrder;
std::vector<uint16_t> gPopupPending;
bool gPopupChanged = false;

ITEM_NODE* NewWindowItem(uint32_t code, uint16_t token, int32_t view_id, uint32_t data_size) {
  ITEM_NODE* node = NewRunTimeNode(code, token, data_size);
  if (node == nullptr) return nullptr;
  node->value_type = kValueText;
  node->type_code = kWidgetButton;
  node->callback_flag = 1;
  node->view_id = view_id;
  return node;
}

// The BBS popup's entries: the boot-now list's index beside the token of its name.
struct BBS_ENTRY_DATA {
  WINDOW_ITEM_DATA item;
  uint16_t entry;
};

void FreeTree(ITEM_NODE** tree, ITEM_NODE* list) {
  if (*tree == nullptr) return;
  FreeRunTimeChildren(list);
  DestroyNodeWidgets(*tree);
  FreeWindowTree(*tree);
  *tree = nullptr;
}

}  // namespace

// ---- Building --------------------------------------------------------------------------------

void BuildFrontPage() {
  FreeTree(&gFrontPageTree, nullptr);
  ReadFrontPageOrder();
  const WINDOW_TABLE table = {kFrontPageRows, kFrontPageRowCount, kFrontPageLayout.data()};
  gFrontPageTree = BuildWindowTree(table, {kFrontPageRootCode, true, FrontPageCode});
  if (gFrontPageTree == nullptr) return;
  // The nodes are one block in row order: the list's buttons are linked again in the stored
  // order, each row once.
  ITEM_NODE* list = gFrontPageTree + kFrontPageList - kFrontPageRoot;
  for (uint16_t row : gFrontPageOrder) RemoveChildNode(list, gFrontPageTree + row);
  for (uint16_t row : gFrontPageOrder) AppendChildNode(list, gFrontPageTree + row);
  list->control_data_kind = kValueOrderList;
  ApplyLayoutTable(gFrontPageTree, kFrontPageLayout.data());
}

const uint16_t* FrontPageOrder(UINTN* count) {
  *count = gFrontPageOrder.size();
  return gFrontPageOrder.data();
}

EFI_STATUS SaveFrontPageLayout() {
  if (gFrontPageOrder.empty()) return EFI_SUCCESS;
  const EFI_STATUS status = gRuntimeServices->set_variable(
      const_cast<CHAR16*>(kFrontPageLayoutVariable), const_cast<EFI_GUID*>(&kFrontPageLayoutGuid),
      kNv, gFrontPageOrder.size() * sizeof(uint16_t), gFrontPageOrder.data());
  // A failed write keeps the order, so that the next save tries it again.
  if (!EFI_ERROR(status)) gFrontPageOrder.clear();
  return status;
}

void* FrontPageOrderValue(uint32_t* size) { return OrderValue(gFrontPageOrder, size); }

void OnFrontPageReordered(const uint16_t* order) {
  // The order was written at a save: the list keeps the order it shows.
  if (gFrontPageOrder.empty()) {
    ITEM_NODE* list =
        gFrontPageTree != nullptr ? FindNodeByOwnId(gFrontPageTree, kFrontPageList) : nullptr;
    for (ITEM_NODE* child = list != nullptr ? list->first_child : nullptr; child != nullptr;
         child = child->next) {
      gFrontPageOrder.push_back(static_cast<uint16_t>(child - gFrontPageTree));
    }
  }
  if (order == nullptr || !IsPermutationOf(order, gFrontPageOrder)) return;
  gFrontPageOrder.assign(order, order + gFrontPageOrder.size());
}

void BuildBootOrderPopup() {
  gPopupEntries.clear();
  FreeTree(&gBootOrderPopupTree, gBootOrderPopupTree != nullptr
                                     ? FindNodeByOwnId(gBootOrderPopupTree, kBootPopupList)
                                     : nullptr);
  const WINDOW_TABLE table = {kBootPopupRows, std::size(kBootPopupRows), kBootPopupLayout.data()};
  gBootOrderPopupTree = BuildWindowTree(table, {kCodeSaveOnEscape15, true, BootPopupCode});
  if (gBootOrderPopupTree == nullptr) return;
  if (ITEM_NODE* list = FindNodeByOwnId(gBootOrderPopupTree, kBootPopupList)) {
    list->control_data_kind = kValueOrderList;
  }
  BuildBootOrderList();
  ApplyLayoutTable(gBootOrderPopupTree, kBootPopupLayout.data());
  if (ITEM_NODE* list = FindNodeByOwnId(gBootOrderPopupTree, kBootPopupList)) {
    ApplyLayoutTable(list, QxBootItemLayout());
  }
}

EFI_STATUS BuildBootOrderList() {
  ITEM_NODE* list = FindNodeByOwnId(gBootOrderPopupTree, kBootPopupList);
  if (list == nullptr) return EFI_NOT_FOUND;
  FreeRunTimeChildren(list);
  gPopupEntries.clear();
  gPopupBootOrder.clear();
  gPopupPending.clear();
  gPopupChanged = false;
  UINTN size = 0;
  const PoolPtr<uint16_t> order(static_cast<uint16_t*>(
      ReadNvramVariable(u"BootOrder", &kGlobalVariableGuid, nullptr, &size)));
  if (order == nullptr) return EFI_NOT_FOUND;
  gPopupBootOrder.assign(order.get(), order.get() + size / sizeof(uint16_t));
  for (UINTN place = 0; place < gPopupBootOrder.size(); ++place) {
    const uint16_t number = gPopupBootOrder[place];
    // A repeated number would be a second button for one option; it keeps its place.
    const bool repeated =
        std::any_of(gPopupEntries.begin(), gPopupEntries.end(),
                    [&](const POPUP_ENTRY& entry) { return entry.number == number; });
    // A hidden option and an empty entry keep their places and show nothing.
    const BOOT_OPTION* option = FindBootOption(number);
    if (repeated || option == nullptr || (option->attributes & kLoadOptionHidden) != 0) continue;
    ITEM_NODE* button =
        NewWindowItem(kCodeBootOptionName, number, kQxBootItemViewFirst + GetBootDeviceIcon(number),
                      sizeof(WINDOW_ITEM_DATA));
    if (button == nullptr) return EFI_OUT_OF_RESOURCES;
    AppendChildNode(list, button);
    gPopupEntries.push_back({number, place});
  }
  RaiseUpdateLevel(list, kUpdateRebuild);
  return EFI_SUCCESS;
}

bool IsBootOrderPopupList(const ITEM_RECORD* record) {
  ITEM_NODE* list = gBootOrderPopupTree != nullptr
                        ? FindNodeByOwnId(gBootOrderPopupTree, kBootPopupList)
                        : nullptr;
  return list != nullptr && record != nullptr && list->record == record;
}

// The option numbers of the popup's entries, in the order shown.
std::vector<uint16_t> ShownPopupNumbers() {
  std::vector<uint16_t> shown;
  shown.reserve(gPopupEntries.size());
  for (const POPUP_ENTRY& entry : gPopupEntries) shown.push_back(entry.number);
  return shown;
}

void* BootOrderPopupValue(uint32_t* size) { return OrderValue(ShownPopupNumbers(), size); }

void OnBootOrderPopupReordered(const uint16_t* order) {
  const std::vector<uint16_t> shown = ShownPopupNumbers();
  if (order == nullptr || shown.empty() || !IsPermutationOf(order, shown)) return;
  if (gPopupPending.empty()) gPopupPending = gPopupBootOrder;
  for (UINTN i = 0; i < gPopupEntries.size(); ++i) {
    gPopupEntries[i].number = order[i];
    gPopupPending[gPopupEntries[i].place] = order[i];
  }
  gPopupChanged = true;
}

void WriteBootOrderPopupOrder() {
  if (!gPopupChanged || gPopupPending.empty()) return;
  gRuntimeServices->set_variable(const_cast<CHAR16*>(u"BootOrder"),
                                 const_cast<EFI_GUID*>(&kGlobalVariableGuid), kNv,
                                 gPopupPending.size() * sizeof(uint16_t), gPopupPending.data());
  gPopupBootOrder = gPopupPending;
  gPopupPending.clear();
  gPopupChanged = false;
}

void BuildBbsPopup() {
  FreeTree(&gBbsPopupTree,
           gBbsPopupTree != nullptr ? FindNodeByOwnId(gBbsPopupTree, kBbsPopupList) : nullptr);
  const WINDOW_TABLE table = {kBbsPopupRows, std::size(kBbsPopupRows), kBbsPopupLayout.data()};
  gBbsPopupTree = BuildWindowTree(table, {kCodeSaveOnEscape24, true, BbsPopupCode});
  if (gBbsPopupTree == nullptr) return;
  ITEM_NODE* list = FindNodeByOwnId(gBbsPopupTree, kBbsPopupList);
  if (list != nullptr && BuildBootMenuList() == EFI_SUCCESS) {
    for (uint32_t i = 0; i < gBootMenuEntryCount; ++i) {
      const BOOT_MENU_ENTRY& entry = gBootMenuEntries[i];
      if (entry.name == nullptr) continue;
      const EFI_STRING_ID token = SetStringAllLanguages(gEngineHiiHandle, 0, entry.name);
      if (token == 0) continue;
      ITEM_NODE* button =
          NewWindowItem(kCodeBbsEntry, token, kViewBbsEntry, sizeof(BBS_ENTRY_DATA));
      if (button == nullptr) break;
      static_cast<BBS_ENTRY_DATA*>(button->record->data)->entry =
          static_cast<uint16_t>(entry.entry);
      AppendChildNode(list, button);
    }
  }
  ApplyLayoutTable(gBbsPopupTree, kBbsPopupLayout.data());
}

void BootBbsPopupEntry(ITEM_RECORD* record) {
  if (record == nullptr || record == kNoRecord || record->data == nullptr) return;
  const uint16_t entry = static_cast<BBS_ENTRY_DATA*>(record->data)->entry;
  const UINTN width = gGop->mode->info->horizontal_resolution;
  const UINTN height = gGop->mode->info->vertical_resolution;
  CScreenSurface::GetInstance()->SaveScreen();
  SetBootMenuChoice(entry);
  BootBootListEntry(entry);
  SetClosestGopMode(width, height);
  CScreenSurface::GetInstance()->RestoreScreen();
  ShowReturnTree();
}

void FreeFrontPageWindows() {
  FreeTree(&gFrontPageTree, nullptr);
  FreeTree(&gBootOrderPopupTree, gBootOrderPopupTree != nullptr
                                     ? FindNodeByOwnId(gBootOrderPopupTree, kBootPopupList)
                                     : nullptr);
  FreeTree(&gBbsPopupTree,
           gBbsPopupTree != nullptr ? FindNodeByOwnId(gBbsPopupTree, kBbsPopupList) : nullptr);
  gPopupEntries.clear();
}

// ---- The buttons -----------------------------------------------------------------------------

void (*gFrontPageEntersSetup)() = nullptr;

EFI_STATUS EnterSetupFromFrontPage(ITEM_RECORD*, INTN) {
  if (gFrontPageEntersSetup != nullptr) gFrontPageEntersSetup();
  return EFI_SUCCESS;
}

EFI_STATUS QuitFrontEnd(ITEM_RECORD*, INTN) {
  CApplication::GetInstance()->Quit();
  return EFI_SUCCESS;
}

EFI_STATUS LaunchShellFromFrontPage(ITEM_RECORD*, INTN) {
  const UINTN width = gGop->mode->info->horizontal_resolution;
  const UINTN height = gGop->mode->info->vertical_resolution;
  CScreenSurface::GetInstance()->SaveScreen();
  if (EFI_ERROR(BootFirmwareVolumeFile(kShellFileGuid))) BootFilePathOnAllVolumes(u"shell.efi");
  SetClosestGopMode(width, height);
  CScreenSurface::GetInstance()->RestoreScreen();
  ShowReturnTree();
  return EFI_SUCCESS;
}

// A popup is its own return tree: its question's Cancel comes back to it.
EFI_STATUS OpenBootOrderPopup(ITEM_RECORD*, INTN) {
  SetReturnWindow(gBootOrderPopupTree, nullptr);
  ShowNodeTree(gBootOrderPopupTree, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS OpenBbsPopup(ITEM_RECORD*, INTN) {
  SetReturnWindow(gBbsPopupTree, nullptr);
  ShowNodeTree(gBbsPopupTree, nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS CloseBootOrderPopup(ITEM_RECORD*, INTN) {
  AskConfirm(exit_questions::kSaveAndExit, kActionWriteBootOrder);
  return EFI_SUCCESS;
}

EFI_STATUS CloseBbsPopup(ITEM_RECORD*, INTN) {
  AskConfirm(exit_questions::kSaveAndExit, kActionShowFrontPage);
  return EFI_SUCCESS;
}

namespace {

// The front page: its drag list keeps the buttons' order, then its row hears of the drag.
class CFrontPageWindow final : public IWindow {
 public:
  void OnChoose(ITEM_RECORD& item, const ItemPayload& payload) override {
    OnFrontPageReordered(PayloadPointer<uint16_t>(payload));
    CallRowOnPress(item);
  }
  bool OnEscape(ITEM_RECORD&) override { return false; }
  void OnTick(ITEM_RECORD&) override {}
  void* TextOf(const ITEM_RECORD&, uint32_t* size) const override {
    return FrontPageOrderValue(size);
  }
};

// The boot popups: Esc on the popup asks whether to keep what was changed, and Ok goes on with
// the popup's own action.
class CBootPopupWindow final : public IWindow {
 public:
  constexpr CBootPopupWindow(uint32_t root_code, uint32_t action)
      : root_code_(root_code), action_(action) {}
  void OnChoose(ITEM_RECORD&, const ItemPayload&) override {}
  bool OnEscape(ITEM_RECORD& item) override {
    if (item.code != root_code_) return false;
    AskConfirm(exit_questions::kSaveAndExit, action_);
    return true;
  }
  void OnTick(ITEM_RECORD&) override {}
  void* TextOf(const ITEM_RECORD&, uint32_t*) const override { return nullptr; }

 private:
  uint32_t root_code_;
  uint32_t action_;
};

CFrontPageWindow gFrontPageWindow;
CBootPopupWindow gBootOrderPopupWindow(kCodeSaveOnEscape15, kActionWriteBootOrder);
CBootPopupWindow gBbsPopupWindow(kCodeSaveOnEscape24, kActionShowFrontPage);

}  // namespace

IWindow* FrontPageWindow() { return &gFrontPageWindow; }
IWindow* BootOrderPopupWindow() { return &gBootOrderPopupWindow; }
IWindow* BbsPopupWindow() { return &gBbsPopupWindow; }
