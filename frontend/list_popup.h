// The list popup: choose one line of a list. While the front end runs it is the POST manager's
// menu, so the boot menu and other drivers' lists appear in it. The lines are the items'
// string tokens in the caller's package; items flagged as kept out are not listed.
#pragma once

#include <cstdint>
#include <memory>

#include "frontend/front_end_state.h"
#include "frontend/item_tree.h"
#include "uefi/post_manager.h"

class COptionList;

// Own ids of the popup's rows.
enum ListPopupRow : int32_t {
  kListPopupRootId = 17,
  kListPopupTitleId = 20,
  kListPopupListId = 21,
  kListPopupFlowId = 24,
  kListPopupTextId = 27,
};

// A token that marks an item the popup leaves out.
inline constexpr uint16_t kLeftOutItemToken = 1;

// EFI_SUCCESS with the chosen item's index in `items`; EFI_UNSUPPORTED when left without a
// choice (with index 0); EFI_INVALID_PARAMETER without items or index; EFI_OUT_OF_RESOURCES.
EFI_STATUS EFIAPI ShowListPopup(EFI_HANDLE hii_handle, uint16_t title_token, uint16_t text_token,
                                POST_MENU_ITEM* items, UINTN item_count, UINTN* selected);

// Builds the popup anew into gListPopupTree.
void BuildFileSystemPopup();
// Shows `record` in the popup's list in place of the listed lines, each time the popup is built
// again, until the popup closes.
void CopyItemIntoListPopup(ITEM_NODE* tree, const ITEM_RECORD* record);
// What the list reports when a line is activated: with the popup open, that line is chosen.
void ChooseListPopupLine(int32_t index, bool end_modal);
// Whether the record is the popup's list (the popup is built anew for each run).
bool IsListPopupList(const ITEM_RECORD* record);
// The list's control data: the listed lines' texts in the popup's package.
std::unique_ptr<COptionList> BuildListPopupData();

EFI_STATUS OnListPopupOk(ITEM_RECORD* record, INTN argument);
EFI_STATUS OnListPopupCancel(ITEM_RECORD* record, INTN argument);
