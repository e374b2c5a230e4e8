// The USB tablet under the pointer device: found by its interface (HID, no boot subclass, no boot
// protocol) and read by an asynchronous interrupt transfer on its interrupt-in endpoint.
#pragma once

#include "reference-board/drivers/pointer/tablet_report.h"
#include "uefi/system_table.h"

// Receives each report, at the host controller driver's task priority (TPL_NOTIFY).
using TABLET_REPORT_SINK = void (*)(const TABLET_REPORT& report);

// Finds the first tablet and starts reading it; false when there is none yet. Reports go to
// `sink` until StopTablet.
bool BindTablet(EFI_BOOT_SERVICES* boot_services, TABLET_REPORT_SINK sink);
bool TabletBound();

// Starts the transfer when it is not running, or after it failed.
EFI_STATUS StartTablet();
// Cancels the transfer; no report arrives until StartTablet.
void StopTablet();
// True when the last transfer ended in an error and has not been restarted.
bool TabletFailed();
