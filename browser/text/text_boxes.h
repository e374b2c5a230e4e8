// The text-mode bodies of the POST-manager box operations: message boxes, the progress box, the
// information box, the entry box and the popup menu. Each writes the caller's strings into
// string tokens of the driver's own package and shows them through the box classes.
#pragma once

#include "browser/text/message_box_control.h"
#include "uefi/post_manager.h"

enum PROGRESS_BOX_ACTION : UINTN {
  kProgressCreate = 1,
  kProgressUpdate = 2,
  kProgressClose = 3,
};
// Bit 12 of a message box's style: clear the screen before the box is shown.
inline constexpr UINTN kStyleClearScreen = 0x1000;

EFI_STATUS ShowTextMessage(const CHAR16* title, const CHAR16* text, uint8_t type, uint8_t* choice);
EFI_STATUS ShowTextMessageBox(const CHAR16* title, const CHAR16* text, const CHAR16* legend,
                              UINTN style, uint8_t type, const uint16_t* options,
                              UINTN option_count, const POST_BOX_KEY* keys, UINTN key_count,
                              UINTN* choice, POST_BOX_KEY* key_out);
EFI_STATUS DrawTextProgressBox(UINTN action, const CHAR16* title, const CHAR16* text,
                               const CHAR16* legend, UINTN percent, void** box,
                               POST_BOX_KEY* key_out);
EFI_STATUS ShowTextInfoBox(const CHAR16* title, const CHAR16* text, UINTN seconds,
                           EFI_EVENT* timer);
EFI_STATUS ShowTextEntryBox(EFI_HII_HANDLE handle, uint16_t title_token, POST_ENTRY_FIELD* fields,
                            UINTN field_count, POST_ENTRY_VALIDATOR validate);
EFI_STATUS ShowTextPopupMenu(EFI_HII_HANDLE handle, uint16_t title_token, uint16_t help_token,
                             POST_MENU_ITEM* items, UINTN item_count, UINTN* selected);

// The open information box, or null.
extern MESSAGE_BOX_CONTROL* gInfoBox;
extern UINTN gMenuDepth;
