// Which window owns which items: a table of item code ranges, each with its window, the tree
// that shows it and the payload its items report. The codes outside the table are the shared
// kinds of item (buttons, lists, setup controls) that the event handler serves itself.
#pragma once

#include "frontend/window.h"

struct WINDOW_OWNER {
  uint32_t first_code;
  uint32_t last_code;
  ITEM_NODE* const* tree;  // null for items of a tree that another layer shows
  IWindow* (*window)();
  PayloadKind payload;
};

// The row whose codes hold `code`, or null.
const WINDOW_OWNER* FindWindowOwner(uint32_t code);
// The window whose tree `root` is, or null.
IWindow* WindowOfTree(const ITEM_NODE* root);
