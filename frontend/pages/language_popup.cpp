/*
 * Shows a container with one list box in which a row's index is also the language's index in
 * gLanguageList. Opening loads the languages if there are none, builds a new tree, shows it and
 * lights the current row. The list's callback either fills the rows or takes a chosen index; a
 * choice is stored in the language slot, brings the platform language code up to date and shows
 * the return window again with its texts refreshed.
 */
#include "frontend/pages/language_popup.h"

#include <cstring>
#include <string>
#include <vector>

#include "browser/engine/hii_string.h"
#include "browser/engine/language_list.h"
#include "browser/engine/setup_data.h"
#include "browser/lib/pool.h"
#include "browser/variables/setup_slots.h"
#include "browser/variables/setup_value.h"
#include "browser/variables/variable_cache.h"
#include "frontend/dialog_look.h"
#include "frontend/exit_actions.h"
#include "frontend/front_end_state.h"
#include "frontend/node_refresh.h"
#include "frontend/node_widgets.h"
#include "frontend/pages/advanced_mode.h"
#include "frontend/pages/hover_texts.h"
#include "frontend/pages/qx_page.h"
#include "frontend/window_list.h"
#include "frontend/window_stack.h"
#include "gui/framework/application.h"
#include "gui/framework/setup_value_text.h"
#include "gui/framework/view.h"
#include "gui/widgets/list_box.h"
#include "gui/widgets/option_list.h"

ITEM_NODE* gLanguagePopupTree = nullptr;

namespace {

using namespace dialog_look;

constexpr uint32_t kPopupRoot = 0;
constexpr uint32_t kPopupList = 1;
constexpr uint32_t kPopupRootView = 2;
constexpr uint32_t kPopupListView = 3;
constexpr int32_t kPopupWidth = 250;
constexpr int32_t kPopupHeight = 300;
// The popup hangs this far below its button.
constexpr int32_t kPopupDrop = 3;

// The order matters: BuildLanguagePopup takes the list as the second node of the block.
const WINDOW_CONTROL_ROW kPopupRows[] = {
    {nullptr, 0, 0, kWidgetPageContainer, 0, kPopupRoot, kPopupRootView},
    {OnLanguageChosen, 0, 0, kWidgetListBox, kPopupRoot, kPopupList, kPopupListView},
};

constexpr auto kPopupLayout = Join(Frame(kPopupRootView, 0, 0, kPopupWidth, kPopupHeight),
                                   List(kPopupListView, 0, 0, kPopupWidth, kPopupHeight), End());

uint32_t PopupRowCode(const WINDOW_CONTROL_ROW& row) {
  return row.own_id == kPopupList ? kCodeWindowList : 0;
}

// Focus lists and pointer hover are reset while the popup's widgets still exist, then widgets,
// list data and tree are freed in that order, since the first two are reached through the tree.
// The pointer ends as null, so a repeated call does nothing.
void FreePopup() {
  if (gLanguagePopupTree == nullptr) return;
  CApplication::GetInstance()->ClearFocusLists();
  CApplication::GetInstance()->ResetPointerHover();
  DestroyNodeWidgets(gLanguagePopupTree);
  FreeWindowLists(gLanguagePopupTree);
  FreeWindowTree(gLanguagePopupTree);
  gLanguagePopupTree = nullptr;
}

// The rows: every language of the list by its own name.
void FillRows(ITEM_RECORD* list) {
  std::vector<std::u16string> rows;
  rows.reserve(gLanguageCount);
  for (UINTN i = 0; i < gLanguageCount; ++i) {
    const LANGUAGE_ENTRY& language = gLanguageList[i];
    // The language's own name: kept in the list, else the token that holds it, else its code.
    if (language.display_name != nullptr) {
      rows.emplace_back(language.display_name);
      continue;
    }
    CHAR16* name = language.name_token != 0
                       ? GetHiiString(kEngineOwnPackage, language.name_token, nullptr)
                       : nullptr;
    if (name != nullptr) {
      rows.emplace_back(name);
      FreePoolBuffer(name);
    } else {
      // A language without any name still gets a row, if need be an empty one; skipping it would
      // shift the later rows away from their language indexes.
      rows.emplace_back(language.code != nullptr ? language.code : u"");
    }
  }
  SetWindowListRows(list, std::move(rows));
}

// Stores the index as 16 bits, then copies the slot's cached bytes into gPlatformLanguage, which
// other pages compare to notice a change of language.
void ChooseLanguage(UINTN index) {
  const uint16_t language = static_cast<uint16_t>(index);
  SetSetupValue(kLanguageSlot, 0, sizeof(language), &language);
  SetSetupValueQuiet(kLanguageSlot, 0, sizeof(language), &language);
  if (VariableCount() > 1) {
    UINTN size = 0;
    uint8_t* code = GetCachedVariable(kLanguageSlot, &size);
    if (code != nullptr) {
      // The last byte of gPlatformLanguage stays free for the terminating zero.
      if (size > sizeof(gPlatformLanguage) - 1) size = sizeof(gPlatformLanguage) - 1;
      // The byte after the compared part must be zero too: the two bytes "en" match the start of a
      // stored "en-US", but the "-" that follows shows that the codes differ.
      if (std::memcmp(code, gPlatformLanguage, size) != 0 || gPlatformLanguage[size] != 0) {
        std::memset(gPlatformLanguage, 0, sizeof(gPlatformLanguage));
        std::memcpy(gPlatformLanguage, code, size);
      }
      FreePoolBuffer(code);
    }
  }
  // The main pages keep a focus of their own; another window gets back the focus remembered when
  // the popup was opened.
  ShowNodeTree(ReturnWindow(), ReturnWindow() == gMainPagesRoot ? gMainPagesFocus : ReturnFocus());
  RefreshSharedWindows();
  RefreshSetupTrees();
  ApplyNodeUpdates(ReturnWindow());
}

// The list opens on the language in use, lit as the one to choose.
void PreselectCurrentLanguage() {
  ITEM_NODE* list = FindNodeByOwnId(gLanguagePopupTree, kPopupList);
  if (list == nullptr || list->widget == nullptr || list->type_code != kWidgetListBox) return;
  uint16_t current = 0;
  // An index outside the list lights no row: with three languages, a stored 3 is ignored.
  if (GetSetupValue(kLanguageSlot, 0, sizeof(current), &current, false) != EFI_SUCCESS ||
      current >= gLanguageCount) {
    return;
  }
  auto* box = static_cast<CListBox*>(list->widget);
  box->SetValueType(kValueOption);
  box->SetValue(&current, sizeof(current));
  box->ShowSelected();
}

}  // namespace

EFI_STATUS BuildLanguagePopup() {
  // Node pointers kept from an earlier popup are invalid from here on, even if the new build
  // fails.
  FreePopup();
  const WINDOW_TABLE table = {kPopupRows, sizeof(kPopupRows) / sizeof(kPopupRows[0]),
                              kPopupLayout.data()};
  gLanguagePopupTree = BuildWindowTree(table, {kCodeWindowRoot, false, PopupRowCode});
  if (gLanguagePopupTree == nullptr) return EFI_OUT_OF_RESOURCES;
  // The list hangs under the root, whose own id is 0, the id that names no parent.
  // The nodes are one block in row order.
  ITEM_NODE* list = gLanguagePopupTree + 1;
  if (list->own_id != static_cast<int32_t>(kPopupList)) list = nullptr;
  // A list left without a parent is hung under the root by hand, and the layout is applied again
  // now that the tree reaches it.
  if (list != nullptr && list->parent == nullptr) {
    AppendChildNode(gLanguagePopupTree, list);
    ApplyLayoutTable(gLanguagePopupTree, kPopupLayout.data());
  }
  if (list != nullptr) {
    list->control_data_kind = kControlDataOptionList;
    MakeWindowList(list);
  }
  return EFI_SUCCESS;
}

void OpenLanguagePopup() {
  // The languages are read once, the first time anyone asks for them.
  if (gLanguageCount == 0) LoadPlatformLanguages();
  if (EFI_ERROR(BuildLanguagePopup())) return;
  ShowNodeTree(gLanguagePopupTree, nullptr);
  // This does nothing while the list has no widget, so it comes after the tree is shown.
  PreselectCurrentLanguage();
}

EFI_STATUS OnLanguageChosen(ITEM_RECORD* list_item, INTN request) {
  // The fill request is -1, so it has to be handled before the range check below, which rejects
  // negative numbers.
  if (request == kFillListRows) {
    FillRows(list_item);
    return EFI_SUCCESS;
  }
  if (request < 0 || static_cast<UINTN>(request) >= gLanguageCount) return EFI_INVALID_PARAMETER;
  ChooseLanguage(static_cast<UINTN>(request));
  return EFI_SUCCESS;
}

// Places the popup just below the language button that opened it: the Advanced frame's or the
// QX page's.
void PlaceLanguagePopup(const ITEM_RECORD* button) {
  CView* popup = NodeView(gLanguagePopupTree);
  ITEM_NODE* node = FindNodeByItem(button, gMainPagesRoot);
  // A button found in neither tree leaves the popup where its layout put it.
  if (node == nullptr) node = FindNodeByItem(button, gQxPageRoot);
  CView* view = node != nullptr ? NodeView(node) : nullptr;
  if (popup == nullptr || view == nullptr) return;
  // A button near the screen's right edge keeps the list on the screen.
  const int32_t right_most = static_cast<int32_t>(gScreenWidth) - popup->GetWidth();
  // With a screen 1024 wide and the popup 250 wide, the limit is 774, so a button at 866 gets its
  // popup at 774.
  const int32_t x = view->GetScreenX() < right_most ? view->GetScreenX() : right_most;
  // A screen narrower than the popup would give a negative x, which becomes 0. A button at y 42
  // and 24 high puts the popup at 69.
  popup->SetPosition(x < 0 ? 0 : x, view->GetScreenY() + view->GetHeight() + kPopupDrop);
}
