// What the front end does when a widget reports an event: every widget that the front end binds
// reports to HandleItemEvent with its item record as the context. A choice on an item that a
// window owns, Esc and the window tick are handed to the window (window_owners.h); the setup
// controls and the shared kinds of item are served here.
#pragma once

#include "frontend/item_tree.h"
#include "gui/framework/widget.h"

struct CONTROL_RECORD;
struct PAGE_RECORD;

// The widget callback of every bound item (context: the ITEM_RECORD, or all ones for none).
void HandleItemEvent(uint64_t context, WIDGET_EVENT* event, int32_t* extra);
// True when the activation was handled and the submenu is not to be followed.
bool ActivateDynamicSubmenu(CONTROL_RECORD* control, ITEM_RECORD* record);
// Makes the page current and shows it.
void ShowPage(ITEM_NODE* page_node, PAGE_RECORD* page);
void GoToPageByNumber(uint16_t page_number);

// Whether the window timer refreshes the timed controls of the current page; a tick whose data
// is kTimedRefreshOn or kTimedRefreshOff switches it.
extern uint8_t gRefreshTimedControls;
inline constexpr int32_t kTimedRefreshOff = 3001;
inline constexpr int32_t kTimedRefreshOn = 3002;
// Set while a changed value refreshes the current page, so that the timed refresh leaves the
// live board items alone meanwhile.
extern uint8_t gInRefresh;

// What a fan button's handler hears when the button is pressed; the focus reports bring 1 when
// taken and 0 when lost.
inline constexpr INTN kFanButtonActivated = 2;
