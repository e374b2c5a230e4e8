// The "Save & reset" summary that F10 and the Exit action open: every setting changed since
// setup was entered, one line each, or a line saying there is none. Its Ok stores the change log,
// saves through the engine and leaves setup with a reset. Beside it, the "Last modified" window
// shows the lines of the last stored log.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/item_tree.h"

extern ITEM_NODE* gSaveSummaryTree;
extern ITEM_NODE* gLastModifiedTree;

inline constexpr int32_t kSaveSummaryOkView = 40978;

// The two windows' trees, built anew from their rows; null when out of resources.
ITEM_NODE* BuildSaveSummary();
ITEM_NODE* BuildLastModifiedWindow();
// Rebuild and show the window (the summary with the focus on Ok).
void ShowSaveSummary();
void OpenLastModified();

// The list boxes' fill callbacks; they act on kFillListRows only.
EFI_STATUS FillSaveSummaryList(ITEM_RECORD* record, INTN request);
EFI_STATUS FillLastModifiedList(ITEM_RECORD* record, INTN request);
EFI_STATUS OnSaveSummaryOk(ITEM_RECORD* record, INTN argument);
// Shows the return tree with its focus item.
EFI_STATUS ClosePopup(ITEM_RECORD* record, INTN argument);

// Writes the boot and driver orders, every cached variable, the favourites and the front page's
// layout. When a write
// fails the rest are still tried, a box says that the settings were not all saved, and the
// answer is false: the caller stays in setup rather than leave as after a save. `earlier` is
// the status of a write the caller made first, counted with the others. *written, when given,
// tells whether any setting reached its store, also when the answer is false: what was written
// takes effect at the next reset all the same.
bool SaveSettings(EFI_STATUS earlier = EFI_SUCCESS, bool* written = nullptr);

// The log that the summary now shown would store; empty when nothing changed.
const std::vector<uint8_t>& PendingEventLog();
