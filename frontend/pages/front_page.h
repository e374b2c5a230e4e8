// The front page ("Start"): the first screen of a setup entered from POST, five large buttons in
// a list that the user drags into another order ("FPLayoutOrder" keeps it), and its two popups:
// "Boot", which lists "BootOrder" by device and writes a dragged order after a confirmation, and
// "BBS Menu", which boots the entry pressed. All three windows are built at every start of the
// front end into gFrontPageTree, gBootOrderPopupTree and gBbsPopupTree, and kept.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/window.h"
#include "uefi/base.h"

inline constexpr EFI_GUID kFrontPageLayoutGuid = {
    0x4DB88A62, 0x6721, 0x47A0, {0x90, 0x82, 0x28, 0x0B, 0x00, 0x32, 0x35, 0x94}};
inline constexpr const CHAR16* kFrontPageLayoutVariable = u"FPLayoutOrder";

// Own ids of the windows' rows that other modules and tests reach.
enum FrontPageRow : int32_t {
  kFrontPageRoot = 40,
  kFrontPageList = 42,
  kFrontPageFirstButton = 45,  // to 49: setup, leave, shell, boot popup, BBS popup
  kBootPopupRoot = 50,
  kBootPopupClose = 52,
  kBootPopupList = 56,
  kBbsPopupRoot = 57,
  kBbsPopupClose = 59,
  kBbsPopupList = 61,
};

void BuildFrontPage();
void BuildBootOrderPopup();
// The popup's entries, one per "BootOrder" option; EFI_NOT_FOUND without "BootOrder".
EFI_STATUS BuildBootOrderList();
void BuildBbsPopup();
// Takes the three windows down with their entries and widgets: the end of a front-end run.
void FreeFrontPageWindows();

// The buttons' order as the row indexes of the front page's table, in display order.
const uint16_t* FrontPageOrder(UINTN* count);
// Writes "FPLayoutOrder" when an order is held, then forgets it: part of every save.
EFI_STATUS SaveFrontPageLayout();

// The drag lists' values and their reports. Each list keeps its own order.
void* FrontPageOrderValue(uint32_t* size);
void OnFrontPageReordered(const uint16_t* order);
bool IsBootOrderPopupList(const ITEM_RECORD* record);
void* BootOrderPopupValue(uint32_t* size);
void OnBootOrderPopupReordered(const uint16_t* order);
// The windows: the front page's drag list, and Esc on the boot order popup and the BBS popup.
IWindow* FrontPageWindow();
IWindow* BootOrderPopupWindow();
IWindow* BbsPopupWindow();
// Ok of the boot popup's question: the dragged order, when there is one, goes to "BootOrder".
void WriteBootOrderPopupOrder();
// A BBS popup entry was pressed: boots it, then shows the return tree again.
void BootBbsPopupEntry(ITEM_RECORD* record);

// The entry into the setup pages, handed over by the front end's start before it builds the
// page: the page's button must not tie the start of the front end to every image that links
// the windows.
extern void (*gFrontPageEntersSetup)();

// The buttons' callbacks.
EFI_STATUS EnterSetupFromFrontPage(ITEM_RECORD* record, INTN argument);
EFI_STATUS QuitFrontEnd(ITEM_RECORD* record, INTN argument);
EFI_STATUS LaunchShellFromFrontPage(ITEM_RECORD* record, INTN argument);
EFI_STATUS OpenBootOrderPopup(ITEM_RECORD* record, INTN argument);
EFI_STATUS OpenBbsPopup(ITEM_RECORD* record, INTN argument);
EFI_STATUS CloseBootOrderPopup(ITEM_RECORD* record, INTN argument);
EFI_STATUS CloseBbsPopup(ITEM_RECORD* record, INTN argument);
