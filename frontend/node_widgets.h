// Making an item tree visible: the widget factory, creating a tree's widgets under the right
// parent views, binding them to their records, attributes and the event callback, and
// ShowNodeTree, through which every window and page change goes.
#pragma once

#include "frontend/item_tree.h"

class CView;

extern ITEM_RECORD* gLastShownRecord;
// Set while ShowNodeTree changes to another tree.
extern uint8_t gTreeSwitched;
extern uint8_t gCursorHiddenByWindow;
extern int32_t gWindowTimerIndex;
extern uint8_t gWindowTimerSet;

// The widget that the node's type code names, under `parent`; null for a code without a class.
CWidget* CreateWidgetForNode(ITEM_NODE* node, CView* parent);
// Creates the tree's missing widgets, parents before children.
void CreateNodeWidgets(ITEM_NODE* root);
// Hands the record, the attributes and the event callback to the node's widget.
void BindNodeWidget(ITEM_NODE* node);
enum BindMode : int { kBind = 1, kRefreshLayout = 2 };
void BindOrRefreshNodeTree(ITEM_NODE* root, int mode);
// Takes the tree's widgets off the screen and forgets them.
void DestroyNodeWidgets(ITEM_NODE* root);
// Makes the tree the shown window, with the focus on `focus` when it lies in the tree.
void ShowNodeTree(ITEM_NODE* root, ITEM_RECORD* focus);
// Shows the top of the window stack with its focus item.
void ShowReturnTree();
// The view of a node's widget (the widget's own view, or the plain view of type 1007), or null.
CView* NodeView(const ITEM_NODE* node);
