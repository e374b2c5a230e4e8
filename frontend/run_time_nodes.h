// Window nodes made at run time beside those a window's table builds (the boot buttons, the QX
// page's fan rows, the boot popups' entries): each has a record and window data of its own
// allocation, which go with the node when it is freed.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"

// A node with its record and `data_size` zeroed bytes of window data (at least a
// WINDOW_ITEM_DATA) that carry `token`; its layout is made when it is first shown. The caller
// sets the node's value type, widget, ids and flags. Null when an allocation fails, and then
// nothing stays allocated.
ITEM_NODE* NewRunTimeNode(uint32_t code, uint16_t token,
                          UINTN data_size = sizeof(WINDOW_ITEM_DATA));
// Frees the node's attributes, its record with the record's data and text, and the node. Nothing
// for null.
void FreeRunTimeNode(ITEM_NODE* node);
// Takes every child from `list` and frees it, their widgets first. Nothing for null.
void FreeRunTimeChildren(ITEM_NODE* list);
