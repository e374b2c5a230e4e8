#include "frontend/pages/boot_menu_popup.h"

#include <iterator>
#include <string>

#include "browser/engine/hii_string.h"
#include "browser/lib/pool.h"
#include "browser/string_tokens.h"
#include "frontend/dialog_look.h"
#include "frontend/front_end_state.h"
#include "frontend/message_box.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/qx_page.h"
#include "frontend/string_tokens.h"
#include "frontend/tools/hot_key_tools.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "frontend/window_tree_reuse.h"
#include "gui/framework/application.h"
#include "gui/framework/pointer_source.h"
#include "gui/framework/setup_value_text.h"
#include "gui/render/screen_surface.h"
#include "gui/widgets/option_list.h"
#include "post/boot/boot_launch.h"
#include "post/boot/boot_options.h"
#include "post/flow/logo_drawing.h"
#include "uefi/pointer_device.h"

ITEM_NODE* gBootMenuTree = nullptr;

namespace {

using namespace dialog_look;

enum BootMenuRow : uint32_t {
  kRootId = 40960,
  kShadeId = 40961,
  kBandId = 40962,
  kFlowId = 40963,
  kTitleId = 40964,
  kRuleId = 40965,
  kListId = 40967,
  kCancelId = 40968,
};

constexpr WINDOW_CONTROL_ROW kBootMenuRows[] = {
    {nullptr, 0, 0, kWidgetDialogContainer, 0, kRootId, kRootId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kShadeId, kShadeId},
    {nullptr, 0, 0, kWidgetImage, kRootId, kBandId, kBandId},
    {nullptr, 0, 0, kWidgetFlow, kRootId, kFlowId, kFlowId},
    {nullptr, kStrQxBootMenuTitle, kValueText, kWidgetLabel, kFlowId, kTitleId, kTitleId},
    {nullptr, 0, 0, kWidgetSeparatorLine, kFlowId, kRuleId, kRuleId},
    {OnBootMenuItem, 0, kValueOption, kWidgetListBox, kFlowId, kListId, kListId},
    {ShowReturnWindow, kStrButtonCancel, kValueText, kWidgetButton, kRootId, kCancelId, kCancelId},
};

constexpr int32_t kBodyX = 256;
constexpr int32_t kBodyY = 239;
constexpr int32_t kBodyWidth = 512;
constexpr int32_t kBodyHeight = 340;
constexpr int32_t kBandHeight = 410;
constexpr int32_t kRuleHeight = 10;
constexpr int32_t kListHeight = 300;
constexpr int32_t kCancelX = 638;
constexpr int32_t kCancelY = 594;

constexpr auto kBootMenuLayout =
    Join(Root(kRootId), Shade(kShadeId), Band(kBandId, kBandHeight),
         Frame(kFlowId, kBodyX, kBodyY, kBodyWidth, kBodyHeight), Title(kTitleId, 0, 0, kBodyWidth),
         Rule(kRuleId, kBodyWidth, kRuleHeight), List(kListId, 0, 0, kBodyWidth, kListHeight),
         Button(kCancelId, kCancelX, kCancelY), End());

uint32_t BootMenuRowCode(const WINDOW_CONTROL_ROW& row) {
  if (row.type_code == kWidgetListBox) return kCodeWindowList;
  return row.token != 0 ? kCodeTokenText : 0;
}

// The entries the rows stand for; rebuilt with every fill, so that any number of disabled
// entries maps each row to the entry it names.
std::vector<UINTN> gRowEntries;

std::vector<std::u16string> FillRows() {
  gRowEntries.clear();
  std::vector<std::u16string> rows;
  const UINTN count = CountBootListEntries();
  for (UINTN entry = 0; entry < count; ++entry) {
    if (IsBootListEntryDisabled(entry, true)) continue;
    const CHAR16* name = GetBootListEntryName(entry);
    if (name == nullptr) continue;
    gRowEntries.push_back(entry);
    rows.emplace_back(name);
  }
  return rows;
}

POINTER_DEVICE_PROTOCOL* PointerDevice() {
  CPointerSource* source = CApplication::GetInstance()->GetPointerSource();
  return source != nullptr ? source->GetDevice() : nullptr;
}

// Boots one entry with the pointer off; afterwards the screen mode, the picture and the
// pointer are as they were before.
void BootEntryAndReturn(UINTN entry) {
  const UINTN width = gGop != nullptr ? gGop->mode->info->horizontal_resolution : 0;
  const UINTN height = gGop != nullptr ? gGop->mode->info->vertical_resolution : 0;
  CScreenSurface::GetInstance()->SaveScreen();
  POINTER_DEVICE_PROTOCOL* pointer = PointerDevice();
  if (pointer != nullptr) {
    pointer->disable(pointer);
    pointer->stop(pointer);
  }
  BootBootListEntry(entry);
  if (pointer != nullptr) {
    pointer->set_mode(pointer, kPointerDeviceModeFrontEnd);
    pointer->enable(pointer);
  }
  if (width != 0 && height != 0) SetClosestGopMode(width, height);
  CScreenSurface::GetInstance()->RestoreScreen();
}

}  // namespace

const std::vector<UINTN>& BootMenuEntries() { return gRowEntries; }

ITEM_NODE* BuildBootMenuPopup() {
  const WINDOW_TABLE table = {kBootMenuRows, std::size(kBootMenuRows), kBootMenuLayout.data()};
  ITEM_NODE* tree = BuildWindowTree(table, {kCodeWindowRoot, false, BootMenuRowCode});
  if (tree == nullptr) return nullptr;
  if (ITEM_NODE* list = FindNodeById(tree, kListId)) {
    list->control_data_kind = kControlDataOptionList;
    MakeWindowList(list);
  }
  return tree;
}

EFI_STATUS OnBootMenuItem(ITEM_RECORD* record, INTN request) {
  if (request == kFillListRows) {
    SetWindowListRows(record, FillRows());
    return EFI_SUCCESS;
  }
  if (request < 0 || static_cast<UINTN>(request) >= gRowEntries.size()) return EFI_NOT_FOUND;
  BootEntryAndReturn(gRowEntries[static_cast<UINTN>(request)]);
  ShowReturnTree();
  return EFI_SUCCESS;
}

EFI_STATUS ShowReturnWindow(ITEM_RECORD*, INTN) {
  ShowNodeTree(ReturnWindow(), nullptr);
  return EFI_SUCCESS;
}

EFI_STATUS OpenBootMenu(ITEM_RECORD*, INTN) {
  if (CountBootListEntries() == 0) {
    CHAR16* title = GetHiiString(gEngineHiiHandle, kStrQxBootMenuTitle, nullptr);
    CHAR16* text = GetHiiString(gEngineHiiHandle, kStrNoBootableDevices, nullptr);
    ShowMessageStrings(title != nullptr ? title : u"Boot Menu",
                       text != nullptr ? text : u"The system cannot find any bootable devices.",
                       kMessageBoxOk, nullptr);
    FreePoolBuffer(title);
    FreePoolBuffer(text);
    return EFI_SUCCESS;
  }
  DiscardWindowTree(&gBootMenuTree);
  gBootMenuTree = BuildBootMenuPopup();
  if (gBootMenuTree == nullptr) return EFI_OUT_OF_RESOURCES;
  ShowNodeTree(gBootMenuTree, nullptr);
  return EFI_SUCCESS;
}

void OpenBootMenuKey() {
  // F8 is the QX page's: elsewhere it does nothing.
  if (gQxPageRoot != nullptr && ShownWindow() == gQxPageRoot) OpenBootMenu(nullptr, 0);
}
