// Driver health: the controllers of a chosen health driver with their states for the setup's
// driver-health page, the action that a chosen controller's state calls for, and the repair of
// the controllers on a path, tried by the boot launch before it loads a failed image again.
#pragma once

#include "browser/engine/setup_data_records.h"
#include "uefi/device_path.h"
#include "uefi/driver_health.h"

// "DrvHealthCtrlCnt": the node count of the chosen driver, 8 bytes.
inline constexpr EFI_GUID kDriverHealthCountGuid = {
    0x58279c2d, 0xfb19, 0x466e, {0xb4, 0x2e, 0xcd, 0x43, 0x70, 0x16, 0xdc, 0x25}};

// One controller, or controller and child, of the chosen driver, in discovery order.
struct DRIVER_HEALTH_NODE {
  EFI_HANDLE controller;
  EFI_HANDLE child;  // null for the controller itself
  EFI_DRIVER_HEALTH_STATUS state;
  DRIVER_HEALTH_NODE* next;
};

// The chosen driver: its handle and its health protocol.
extern EFI_HANDLE gHealthDriverHandle;
extern EFI_DRIVER_HEALTH_PROTOCOL* gHealthDriver;

// The row of health driver `index`: its name, five blanks and its state's text (the name alone
// when the state is unknown); null past the last driver.
CHAR16* BuildDriverHealthList(UINTN index);
// The number of drivers that report their health, one row each on the driver-health page.
UINTN CountHealthDrivers();
// Node `index` of the chosen driver, or null past its last.
DRIVER_HEALTH_NODE* DriverHealthNodeAt(UINTN index);
// The number of nodes of the chosen driver.
UINTN CountDriverHealthNodes();
// The row of one controller of the chosen driver, with its state read afresh; null when the
// state cannot be read.
CHAR16* FormatControllerHealthLines(DRIVER_HEALTH_NODE* node);

// Lists the controllers of driver-health driver `index` and writes their count.
EFI_STATUS CountDriverHealthControllers(UINTN index);
// Acts on controller `index` of that list by its health state.
void HandleDriverHealthEntry(const CONTROL_RECORD* control, UINTN index);
// Shows the messages of a health report (at most the first 15) in one box.
void ShowDriverHealthMessages(const EFI_DRIVER_HEALTH_HII_MESSAGE* messages);
// Frees the node list of the chosen driver.
void FreeDriverHealthNodes();

// EFI_SUCCESS when a driver on the path reported a repair, so that a second load is worth trying.
EFI_STATUS RepairDriversForPath(const EFI_DEVICE_PATH_PROTOCOL* path);
