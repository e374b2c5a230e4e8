// The weekday of a date, for the date controls and the clock.
#pragma once

#include "uefi/base.h"

// 0 = Sunday to 6 = Saturday, by Gauss's formula with the months counted from March.
UINTN GetDayOfWeek(const EFI_TIME& date);
