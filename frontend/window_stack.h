// The window stack: which window is shown, and the windows that the shown one goes back to. A
// page or a tool that popups close onto stands on the stack with the item that gets the focus
// back; a window that opens over it for a while (the flash utility, the profile window) is pushed
// with its own focus and popped when it closes, so that nobody else has to remember where to
// return. Short-lived popups and dialogs are only shown: closing them shows the top of the stack.
#pragma once

#include "frontend/item_tree.h"

// The window on the screen, or null before the first one.
ITEM_NODE* ShownWindow();
// Records `root` as the window on the screen; ShowNodeTree calls it once the tree is up.
void NoteShownWindow(ITEM_NODE* root);

// The window on top of the stack, which popups and dialogs go back to, or null.
ITEM_NODE* ReturnWindow();
// The item that gets the focus when the top window is shown again, or null.
ITEM_RECORD* ReturnFocus();
// The top window keeps `focus` as the item that gets the focus back.
void RememberReturnFocus(ITEM_RECORD* focus);
// The top of the stack becomes `root` with `focus`: a page or a tool takes the place of the one
// that popups closed onto.
void SetReturnWindow(ITEM_NODE* root, ITEM_RECORD* focus);
// Opens `root` over the top window, which keeps its focus; false when the stack is full.
bool PushReturnWindow(ITEM_NODE* root, ITEM_RECORD* focus);
// Closes the top window: the one under it, with its focus, is the top again. The bottom stays.
void PopReturnWindow();

// Drops every reference to a tree about to be freed: as the shown window, on the stack, and
// the focus items that lie in it.
void ForgetWindow(ITEM_NODE* root);
// An empty stack and no shown window, as when the front end starts.
void ResetWindowStack();

// Whether the shown window runs a modal loop of its own (a message box, the list popup, the
// edit box window): Esc ends the loop and hot keys wait.
bool ModalWindowOpen();
void SetModalWindowOpen(bool open);
