// Traces what the board's data files give once its drivers ran: the three fonts read back from
// the volume, and a picture and a series frame through the image provider. The machine tests read
// these lines to see that the product will find its pictures and faces.
#pragma once

#include "uefi/system_table.h"

void ReportBoardData(EFI_BOOT_SERVICES* boot_services);
