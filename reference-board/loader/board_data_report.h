// Traces what the board's data files and keyboard give once its drivers ran: the three fonts read
// back from the volume, a picture and a series frame through the image provider, the POST logo, and
// the on-screen keyboard's labels. The machine tests read these lines to see that the product will
// find its pictures, faces and keyboard.
#pragma once

#include "uefi/system_table.h"

void ReportBoardData(EFI_BOOT_SERVICES* boot_services);
