// Which window owns what: the trees that are windows of their own, and the item codes whose
// choices and texts a window serves. The codes outside the table are the shared kinds of item
// (buttons, lists, setup controls) that the event handler and the refresh serve themselves.
#pragma once

#include "frontend/window.h"

struct WINDOW_CODES {
  uint32_t first_code;
  uint32_t last_code;
  IWindow* (*window)();
  PayloadKind payload;
};

// The row whose codes hold `code`, or null.
const WINDOW_CODES* FindWindowCodes(uint32_t code);
// The window whose tree `root` is, or null.
IWindow* WindowOfTree(const ITEM_NODE* root);
