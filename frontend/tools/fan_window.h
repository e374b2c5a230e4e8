// "Z-Fan Control": the full-screen window in which the user picks a fan, chooses its profile,
// drags the points of its manual curve, switches its curve table, lets the chassis fan stop
// below the first point, asks the board to tune the fans, and applies or undoes. Every choice
// is programmed into the fan controller at once and kept in the engine's cached "ZFan"; the
// next save writes it.
#pragma once

#include <cstdint>

#include "frontend/item_tree.h"
#include "frontend/window.h"
#include "uefi/base.h"

// The window's root, from its last opening (null before the first).
extern ITEM_NODE* gFanWindowRoot;

// Own ids and views that callers and tests look up.
enum FanWindowRow : uint32_t {
  kFanWindowRootId = 40960,
  kFanOptimizeAllId = 40967,
  kFanTypeSwitchId = 40972,
  kFanGraphAreaId = 40973,
  kFanProfileStandardId = 40977,  // to 40981: Standard, Silent, Turbo, Full Speed, Manual
  kFanOffToggleId = 40982,
  kFanOffLabelId = 40983,
  kFanUndoId = 40985,
  kFanApplyId = 40986,
  kFanExitId = 40988,
  kFanButtonId = 40991,     // the fan buttons made at run time
  kFanGraphId = 40992,      // the graphs made at run time
  kFanPointId = 40993,      // their points
  kFanTunedNoteId = 40994,  // what "Optimize All" did, shown once it ran
};

// The button of a "ZFan Control" button row, and F6: with `event` 0 or 1 the pointer entered or
// left the button (its tooltip); otherwise the window opens.
EFI_STATUS OpenFanWindow(ITEM_RECORD* item, INTN event);
// F6 opens the window over the main pages and the QX page only.
void OnFanKey();

// The window: its fan buttons and graphs, and Esc on it.
IWindow* FanWindow();

// The window's handlers.
EFI_STATUS OnFanSelect(ITEM_RECORD* item, INTN extra);
// With `step` 0 the button's own profile; -1 or 1 (its Left and Right keys) the neighbour's.
EFI_STATUS SelectFanProfile(ITEM_RECORD* item, INTN step);
// The type switch: the position it took is in its record (on for table A).
EFI_STATUS OnFanTypeSwitch(ITEM_RECORD* item, const int32_t* pointer);
EFI_STATUS OnFanOffToggle(ITEM_RECORD* item, INTN unused);
EFI_STATUS ApplyFanSettings(ITEM_RECORD* item, INTN unused);
EFI_STATUS UndoFanCurve(ITEM_RECORD* item, INTN unused);
EFI_STATUS OptimizeAllFans(ITEM_RECORD* item, INTN unused);
EFI_STATUS OnFanWindowExit(ITEM_RECORD* item, INTN unused);
EFI_STATUS OnFanCurveMoved(ITEM_RECORD* item, INTN unused);

// The graph of the fan with that name token in the open window, or null.
ITEM_NODE* FindFanGraph(uint16_t name_token);
// The graph shown now, or null.
ITEM_NODE* CurrentFanGraph();
// Whether the shown graph's points differ from its last applied manual curve.
bool ArePointsChanged();
