// What the engine needs of the graphical front end, which lives in a layer above it: the setup
// run itself, the confirmation dialogs that a driver's action request opens, and the page nodes
// that follow the engine's page list when form sets come, go or are parsed again.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/hii_package.h"

// A node of the front end's item tree; the engine only passes it along.
struct ITEM_NODE;

// Runs setup (or the boot menu, or the flash utility) and returns when it ends. EFI_NOT_FOUND,
// with nothing shown, without graphics output or a pointer device.
EFI_STATUS RunGraphicalSetup();

// The questions a driver's action request asks; each acts on yes.
void ConfirmResetWithoutSaving();
void ConfirmSaveAndExit();
void ConfirmExitWithoutSaving();
// Leaves the page shown now: one level up, or at the top asks whether to exit without saving.
void ExitCurrentForm(UINTN unused);

// Builds the page nodes of the pages first to end - 1 of the engine's page list.
void BuildSetupPages(UINTN first_page, UINTN end_page);
// Shows a page, building it when missing.
void GoToPage(UINTN page_index);
// Points the page nodes and their control nodes at the rebuilt page list (matched by page id and
// form id) and builds nodes for new controls.
void RebindPageNodes(const OFFSET_LIST* page_list);
// The node that shows the page, skipping nodes already listed to drop; null when none.
ITEM_NODE* FindPageNode(UINTN page_index);
// The handle and form id of the page that a node shows; false for a node without a page.
bool GetPageNodeForm(const ITEM_NODE* node, uint64_t* hii_handle, uint16_t* form_id);
