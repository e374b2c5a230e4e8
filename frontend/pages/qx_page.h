// The QX page: the simple one-screen setup. Board and firmware identity, CPU, memory and storage,
// live fan speeds, the QX System Tuning profiles, the boot priority and the main buttons, filled
// with the board's information at setup entry and shown in place of the Advanced mode.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/window.h"
#include "gui/framework/attribute_list.h"
#include "uefi/base.h"

extern ITEM_NODE* gQxPageRoot;

// Own ids and views that the page's modules look up.
enum QxPageRow : int32_t {
  kQxRoot = 45056,
  kQxClock = 45066,
  kQxMprfSelector = 45111,
  kQxFanRows = 45134,
  kQxFanChart = 45141,
  kQxStorageTechnology = 45129,  // a switch only on boards that have the technology
  kQxTuningPanel = 45146,
  kQxTuningName = 45163,
  kQxLeftArrow = 45164,
  kQxRightArrow = 45165,
  kQxBootPanel = 45166,
  kQxBootList = 45170,
  kQxBootItem = 45180,  // the buttons made at run time
};
inline constexpr int32_t kQxBootItemViewFirst = 47226;

struct QX_BOOT_PANEL_GEOMETRY {
  int32_t tuning_height;
  int32_t boot_y;
  int32_t boot_height;
  int32_t list_height;
};
inline constexpr QX_BOOT_PANEL_GEOMETRY kQxBootCollapsed = {228, 230, 311, 245};
inline constexpr QX_BOOT_PANEL_GEOMETRY kQxBootExpanded = {0, 0, 541, 473};

const LAYOUT_ROW* QxPageLayout();
// The looks of the boot buttons by device kind (views kQxBootItemViewFirst + kind).
const LAYOUT_ROW* QxBootItemLayout();

// At setup entry: writes the identity texts and builds the page.
void FillQxPageInfo();
// After a language switch: the lines written at entry are written again in the language now in
// use; the page's own texts are read again by the trees' refresh.
void RewriteQxTextsIfLanguageChanged();
// F7 and the Advanced mode's "QxMode(F7)" button.
void SwitchToQxMode();
// After the defaults were loaded: the tuning profile and the boot list show the cache's values
// again.
void RedrawQxTuningAndBootPriority();
// F7 and "Advanced Mode(F7)" on the page: the boot order and tuning index go back first.
void SwitchToAdvancedMode();
// The window tick delivered to the page's timed item: one live value per tick.
void RefreshQxLiveValues();
// The M.P.R.F. selector's callback: the option chosen (the selector record's current option) goes
// to the board's memory profile switch, and the profile's name (or "Disabled") shows under it.
EFI_STATUS ToggleMprf(ITEM_RECORD* record, const int32_t* pointer);
// Shows the switch's current profile on the selector; with `force`, or without a switch,
// "Disabled".
void RefreshMprfText(bool force);
// Builds the page's FAQ card.
EFI_STATUS ShowQxFaqPopup();
// "Search on FAQ": the card rises while the pointer is over the button and stays when pressed.
EFI_STATUS OnQxFaqButton(ITEM_RECORD* record, INTN call);
// The storage-technology switch's handler: its hover text while the pointer is over it (`pointer`
// points to kPointerEntered or kPointerLeft), the board's action with the switch's state when
// pressed (no `pointer`).
EFI_STATUS ShowQxTooltip(ITEM_RECORD* record, const int32_t* pointer);
// The tuning index chosen now (what the arrows move).
uint8_t CurrentTuningProfile();
// The page as a window: its tick reads the live values.
IWindow* QxPageWindow();
