// Bringing an item tree's widgets up to date: code raises the update levels of the nodes it
// changed, ApplyNodeUpdates runs what each level asks for. ComputeNodeText is where an item code
// becomes a text or a value, or is handed to the window that owns it.
#pragma once

#include <memory>

#include "browser/engine/setup_data_records.h"
#include "frontend/item_tree.h"

class CControlData;

// Set when the language control changed the display language; RefreshCurrentPage clears it.
extern uint8_t gLanguageChanged;
// While a page path is built: its depth, and the Advanced mode's limit on it (mode on and limit).
extern uint8_t gPathDepth;

void ApplyNodeUpdates(ITEM_NODE* root);
void RefreshNodeState(ITEM_NODE* node);
void RefreshNodeValue(ITEM_NODE* node);
void RefreshNodeFocusable(ITEM_NODE* node);
void RefreshNodeLayout(ITEM_NODE* node);
// The state byte (ItemState) of the item from its control's conditions.
uint8_t ComputeItemState(ITEM_RECORD* record);
// Whether a control has nothing of its own to show: the checks that a form runs before a save
// and its rules. Their rows stay hidden, so that they leave no gap in the page.
bool IsCheckOnlyControl(const CONTROL_RECORD* control);
// A new text or value buffer (pool memory, the caller's) and its size; null when there is
// nothing to show.
void* ComputeNodeText(ITEM_RECORD* record, uint32_t* size);
// A pool copy of `text` and its size with the terminator, for a computed text.
void* CopyText(const CHAR16* text, uint32_t* size);
// The front end's own string `token`, for a computed text.
void* OwnStringText(uint16_t token, uint32_t* size);
// A pool buffer of `width` bytes holding `number`, for a computed value.
void* NumberValue(uint64_t number, UINTN width, uint32_t* size);
// The control data (ranges, length limits, option texts) that the node's editing widget needs;
// null when its kind has none to build here.
std::unique_ptr<CControlData> BuildNumericItem(ITEM_NODE* node);
// A new path text for the page: its ancestors' titles and its own, joined by backslashes.
CHAR16* BuildPagePath(UINTN page_index);
// Recomputes texts and raises the levels of the nodes whose text changed.
void RefreshNodeValues(ITEM_NODE* root);
void RefreshControlGroup(ITEM_NODE* group, UINTN flag);
void RefreshPageControls(ITEM_NODE* node, UINTN flag);
ITEM_NODE* FindControlContainer(ITEM_NODE* node);
void MarkOneOfValuesForLayout(ITEM_NODE* root);
void MarkEditValuesForLayout(ITEM_NODE* root);
void RefreshSharedWindows();
void RefreshCurrentPage();
