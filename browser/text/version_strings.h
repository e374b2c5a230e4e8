// The version line and the title line of the text screens carry placeholders for the firmware
// version and the build year; they are filled in, in every language of the platform, before the
// first screen is shown.
#pragma once

#include <cstdint>

// The build year's four decimal digits read as hexadecimal digits ("2018" gives 0x2018), so that
// a %04x directive prints the year.
uint64_t BuildYearAsHex();

// Formats string 4 (version and year) and string 3 (year) of the driver's own package in each
// language of the platform's list and writes them back; stops at the first language that lacks
// the version line.
void FixVersionStrings();
