// Windows that are built again each time they open: before a new tree replaces the old one, the
// old tree's widgets leave the screen, the front end's references into it are dropped (shown
// tree, return tree and focus, last shown record) and its nodes and records are freed.
#pragma once

#include "frontend/item_tree.h"

// Discards the tree `*tree` holds, if any, and clears the pointer.
void DiscardWindowTree(ITEM_NODE** tree);
// Whether `record` is the record of a node of `root`.
bool TreeHoldsRecord(ITEM_NODE* root, const ITEM_RECORD* record);
